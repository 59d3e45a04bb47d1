// A picture of what a camera draws the same way every frame: its opaque and blended meshes that have
// not changed since the last frame, and the sky behind them, as the screen showed them. While the
// camera's view and those draws stay as they were when it was taken, the camera starts each frame
// from the picture and draws again only the rectangle of the screen that what changed can reach
// (the main menu's turntables), with everything in it drawn as always, instead of rasterising the
// whole still scene again. Inside that rectangle the pixels are those of a whole frame; outside it
// nothing changed, so the picture is the same to the pixel.
//
// It knows what it shows: the view (its matrices, rectangle, screen size, clear and the scene's
// look) and every still draw in its order with its renderer, mesh, material state, tint and place.
// Anything moved, added, removed or recoloured, a camera that moves or a window resized, and the
// camera draws as it always does until the new state has held for a few frames, then takes it again.
// A scene whose state never holds (a flight, where the camera always moves) only pays the check.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Math.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class GlPrograms;

class GlStillBackground {
public:
    // What the camera's picture depends on besides its draws.
    struct View {
        glm::mat4 viewProj{1.0f};
        Vec3 position{0};
        int x = 0, y = 0, width = 0, height = 0, screenWidth = 0, screenHeight = 0;
        int clear = 0;
        bool orthographic = false;
        Vec4 background{0};
        RenderSettings settings;
        bool operator==(const View& o) const;
    };
    // One draw as it reaches the screen: an opaque mesh or a run of its triangles, or a blended mesh
    // (first -1).
    struct Draw {
        const void* renderer = nullptr;
        std::uint64_t object = 0;           // its game object (a renderer at a reused address is another)
        const void* mesh = nullptr;         // the renderer's uploaded mesh
        const void* material = nullptr;
        const void* texture = nullptr;
        Vec4 color{1};                      // the material's colour times the tint
        Vec3 emissive{0};
        bool unlit = false, doubleSided = false, mirrored = false, transparent = false, additive = false;
        bool box = false;                   // an opaque box or height field: it keeps the sky out of rows
        glm::mat4 model{1.0f};
        int first = 0, count = 0;
        // The same renderer in the same state (its run of triangles aside).
        bool sameState(const Draw& o) const;
        bool operator==(const Draw& o) const { return sameState(o) && first == o.first && count == o.count; }
    };
    enum class Plan {
        Draw,      // as usual: nothing held still long enough, or the picture cannot help
        Take,      // draw the still draws and the sky, keep them, then draw the frame as usual
        Restore,   // start from the picture and draw again where the changed draws reach
    };

    GlStillBackground() = default;
    GlStillBackground(const GlStillBackground&) = delete;
    GlStillBackground& operator=(const GlStillBackground&) = delete;
    ~GlStillBackground();

    // Decides this frame for the camera (its object id): which of its draws (in their drawing
    // order) are still, that is the same as in its last frame, and what to do with them.
    Plan plan(std::uint64_t camera, const View& view, const std::vector<Draw>& draws, std::vector<bool>& still);
    // The picture could not be taken (the context cannot draw into a framebuffer): from now on every
    // frame is drawn as usual.
    void disable();
    bool disabled() const { return disabled_; }

    // GL, for a take: makes the picture for a camera of width x height pixels; false when it cannot
    // (then disable()). The screen's framebuffer is remembered.
    bool beginTake(const GlPrograms& programs, int width, int height);
    // Copies the screen's colour at the camera's rectangle (x, y from the bottom left), holding its
    // still draws and sky, into the picture.
    void capture(int x, int y);
    // Draws the picture onto the screen at the camera's rectangle, texel for texel, but for the hole
    // (x0, y0, x1, y1 on the screen, inside the rectangle) when one is given, which the camera draws
    // again whole; the depth test on and nothing else enabled afterwards, its program left bound.
    void restore(int x, int y, const int* hole = nullptr);
    // Lets the picture go; the next take makes it again.
    void release();
    bool holdsMemory() const { return pictureFb_ != 0; }

    int unusedFrames = 0;                   // frames since the camera last drew from it

private:
    struct Known {
        const void* renderer;
        std::uint64_t object;
        Draw state;
    };
    void forget();
    bool makeTarget(int width, int height);
    void freeTargets();

    bool disabled_ = false;
    std::uint64_t camera_ = 0;
    std::vector<Known> last_, current_;     // each renderer's state in the last frame, by renderer
    View lastView_;
    std::vector<Draw> lastStill_, still_;
    int heldFrames_ = 0;
    int hold_ = 0;                          // frames a state must hold before it is taken
    bool haveLast_ = false;
    // The picture and what it shows.
    bool shows_ = false;
    View pictureView_;
    std::vector<Draw> pictureDraws_;
    int uses_ = 0;
    // GL objects: the picture's colour and the framebuffer that copies into it.
    unsigned pictureFb_ = 0, pictureColor_ = 0;
    int width_ = 0, height_ = 0;
    int screenFb_ = 0;
    unsigned showProgram_ = 0, showVao_ = 0;
    int originLocation_ = -1;
};

}  // namespace engine
