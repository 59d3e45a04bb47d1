// A texture's smaller levels, computed on the CPU. Asking the GL driver for them (glGenerateMipmap)
// costs nothing on a GPU, but a software rasteriser (llvmpipe) draws each level with a blit shader and
// state it builds the first time: the splash's first frame, which uploads the first font atlas, came
// about 90 ms sooner without it. A 2 x 2 box filter is what the driver's linear half-size blit computes
// for a power-of-two texture, so the levels are the same to the level of 255.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// One level half the size of the given one (channels bytes a pixel, rows tightly packed): each pixel
// the rounded mean of the 2 x 2 pixels under it. Both sides must be even, or 1 (a side of 1 stays 1).
std::vector<std::uint8_t> halveImage(const std::uint8_t* pixels, int width, int height, int channels);

// Whether every level down to 1 x 1 halves evenly: both sides powers of two.
bool halvesEvenly(int width, int height);

}  // namespace engine
