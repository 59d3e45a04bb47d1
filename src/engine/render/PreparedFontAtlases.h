// Font atlases rasterised ahead of need, on a thread of their own: the window and its GL context take
// 70-110 ms to open, most of it waiting for the X server and loading the GL driver, while rasterising
// a face for the renderer takes 4-5 ms of a core that has nothing else to do then. The renderer takes
// an atlas prepared for the file it wants, or rasterises its own as before.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"

namespace engine {

struct PreparedFontAtlas {
    FontAtlas atlas;
    bool ok = false;
    std::string error;   // why not, as FontAtlas::load says it
};

// Starts rasterising these faces at emPixels pixels per em, one after the other on one thread. A face
// already prepared at that size and not yet taken is not started again. The browser build, with no
// thread to spare, prepares nothing.
void prepareFontAtlases(const std::vector<std::string>& ttfPaths, int emPixels);

// The atlas prepared for this file at this size, waited for if it is not ready; each is taken once.
// Empty when none was prepared.
std::optional<PreparedFontAtlas> takePreparedFontAtlas(const std::string& ttfPath, int emPixels);

}  // namespace engine
