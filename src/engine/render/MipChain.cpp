/*
 * Averages an image down to half its size, one level a call, so a caller builds a chain by feeding
 * each result back in; halvesEvenly tells beforehand whether that works down to 1 x 1.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {

std::vector<std::uint8_t> halveImage(const std::uint8_t* pixels, int width, int height, int channels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    // A side of 1 pairs a row or column with itself.
    const int dx = width > 1 ? channels : 0;
    const std::size_t dy = height > 1 ? static_cast<std::size_t>(width) * channels : 0;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * 2 * width * channels;
        std::uint8_t* dst = &out[static_cast<std::size_t>(y) * w * channels];
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 2 * channels;
            for (int c = 0; c < channels; ++c) {
                // Adding 2 before dividing rounds halves up: 0, 0, 1, 1 gives 1.
                const unsigned sum = p[c] + p[c + dx] + p[c + dy] + p[c + dx + dy];
                *dst++ = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

bool halvesEvenly(int width, int height) {
    // n & (n - 1) clears the lowest set bit: 64 gives 0, 48 gives 32. Zero would pass without the
    // first test.
    const auto pow2 = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
    return pow2(width) && pow2(height);
}

}  // namespace engine
