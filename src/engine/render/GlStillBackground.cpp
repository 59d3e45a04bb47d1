#include "engine/render/GlStillBackground.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GlPrograms.h"

namespace engine {
namespace {

// Frames a view and its still draws must stay the same before they are taken: a camera that only
// pauses for a frame does not pay for a picture it would throw away.
constexpr int kStillHold = 3;
// A picture used for fewer frames than this was not worth its taking: the next one must hold twice
// as long (up to kStillMaxHold), so that a scene that changes every few frames stays at its usual cost.
constexpr int kStillShortLife = 8;
constexpr int kStillMaxHold = 64;

// The picture onto the screen, texel for texel: one triangle over the screen.
const char* kShowVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
const char* kShowFragment = R"(
uniform sampler2D picture;
uniform ivec2 origin;
out vec4 fragColor;
void main() {
    fragColor = texelFetch(picture, ivec2(gl_FragCoord.xy) - origin, 0);
}
)";

bool equalMatrices(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        if (a[c] != b[c]) return false;
    return true;
}

bool sameRenderSettings(const RenderSettings& a, const RenderSettings& b) {
    return a.skyTop == b.skyTop && a.skyHorizon == b.skyHorizon && a.skyBottom == b.skyBottom &&
           a.sunDirection == b.sunDirection && a.sunColor == b.sunColor && a.ambient == b.ambient && a.fog == b.fog &&
           a.fogColor == b.fogColor && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd;
}

bool beforeByRenderer(const void* ar, std::uint64_t ao, const void* br, std::uint64_t bo) {
    return ar != br ? std::less<const void*>()(ar, br) : ao < bo;
}

}  // namespace

bool GlStillBackground::View::operator==(const View& o) const {
    return equalMatrices(viewProj, o.viewProj) && position == o.position && x == o.x && y == o.y && width == o.width &&
           height == o.height && screenWidth == o.screenWidth && screenHeight == o.screenHeight && clear == o.clear &&
           orthographic == o.orthographic && background == o.background && sameRenderSettings(settings, o.settings);
}

bool GlStillBackground::Draw::sameState(const Draw& o) const {
    return renderer == o.renderer && object == o.object && mesh == o.mesh && material == o.material && texture == o.texture &&
           color == o.color && emissive == o.emissive && unlit == o.unlit && doubleSided == o.doubleSided &&
           mirrored == o.mirrored && transparent == o.transparent && additive == o.additive && box == o.box &&
           equalMatrices(model, o.model);
}

GlStillBackground::~GlStillBackground() {
    release();
    if (showVao_) glDeleteVertexArrays(1, &showVao_);
    if (showProgram_) glDeleteProgram(showProgram_);
}

GlStillBackground::Plan GlStillBackground::plan(std::uint64_t camera, const View& view, const std::vector<Draw>& draws,
                                                std::vector<bool>& still) {
    still.assign(draws.size(), false);
    if (disabled_) return Plan::Draw;
    if (camera != camera_) {   // another camera (or scene): nothing known of it, nothing kept
        release();
        forget();
        camera_ = camera;
    }
    if (!hold_) hold_ = kStillHold;

    // A draw is still when its renderer was drawn in the same state last frame.
    current_.clear();
    still_.clear();
    bool boxChanged = false;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        auto at = std::lower_bound(last_.begin(), last_.end(), d, [](const Known& k, const Draw& x) {
            return beforeByRenderer(k.renderer, k.object, x.renderer, x.object);
        });
        const bool same = haveLast_ && at != last_.end() && at->renderer == d.renderer && at->object == d.object && at->state.sameState(d);
        still[i] = same;
        if (same) still_.push_back(d);
        else boxChanged = boxChanged || d.box;
        if (current_.empty() || current_.back().renderer != d.renderer || current_.back().object != d.object)
            current_.push_back({d.renderer, d.object, d});
    }
    std::sort(current_.begin(), current_.end(),
              [](const Known& a, const Known& b) { return beforeByRenderer(a.renderer, a.object, b.renderer, b.object); });
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Known& a, const Known& b) { return a.renderer == b.renderer && a.object == b.object; }),
                   current_.end());
    last_.swap(current_);

    // A box or height field that changed may have covered rows of the sky or hidden still ground:
    // nothing is taken or restored around one.
    Plan result = Plan::Draw;
    if (shows_ && !boxChanged && view == pictureView_ && still_ == pictureDraws_) {
        result = Plan::Restore;   // a use once the frame draws from it (restore)
    } else {
        if (shows_) {
            hold_ = uses_ < kStillShortLife ? std::min(hold_ * 2, kStillMaxHold) : kStillHold;
            shows_ = false;
            pictureDraws_.clear();
        }
        const bool held = haveLast_ && !boxChanged && !still_.empty() && view == lastView_ && still_ == lastStill_;
        heldFrames_ = held ? heldFrames_ + 1 : 0;
        if (heldFrames_ >= hold_) {
            shows_ = true;
            pictureView_ = view;
            pictureDraws_ = still_;
            uses_ = 0;
            heldFrames_ = 0;
            result = Plan::Take;
        }
    }
    lastView_ = view;
    lastStill_.swap(still_);
    haveLast_ = true;
    return result;
}

void GlStillBackground::disable() {
    disabled_ = true;
    release();
}

void GlStillBackground::forget() {
    last_.clear();
    lastStill_.clear();
    haveLast_ = false;
    heldFrames_ = 0;
    hold_ = kStillHold;
    shows_ = false;
    pictureDraws_.clear();
    uses_ = 0;
}

bool GlStillBackground::makeTarget(int width, int height) {
    if (pictureFb_ && width == width_ && height == height_) return true;
    freeTargets();
    // The window's own colour layout where the desktop context can name it (GL_BGRA), so that the
    // copy from the window is a copy of memory where the driver can make it one.
    glGenTextures(1, &pictureColor_);
    glBindTexture(GL_TEXTURE_2D, pictureColor_);
#ifdef __EMSCRIPTEN__
    // WebGL has no GL_BGRA to name.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    if (gl::isDesktop()) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &pictureFb_);
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFb_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureColor_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFb_));
    width_ = width;
    height_ = height;
    if (!ok) freeTargets();
    return ok;
}

bool GlStillBackground::beginTake(const GlPrograms& programs, int width, int height) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFb_);
    // A multisampled screen cannot be copied into a single-sampled picture.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    if (samples > 0) return false;
    if (!showProgram_) {
        std::string error;
        showProgram_ = programs.compileProgram(kShowVertex, kShowFragment, error);
        if (!showProgram_) {
            log::warning("the still picture's copy does not compile: " + error);
            return false;
        }
        glUseProgram(showProgram_);
        glUniform1i(glGetUniformLocation(showProgram_, "picture"), 0);
        originLocation_ = glGetUniformLocation(showProgram_, "origin");
        glGenVertexArrays(1, &showVao_);
    }
    return makeTarget(width, height);
}

void GlStillBackground::capture(int x, int y) {
    unusedFrames = 0;
    glDisable(GL_SCISSOR_TEST);   // a blit keeps to the scissor
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(screenFb_));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pictureFb_);
    glBlitFramebuffer(x, y, x + width_, y + height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFb_));
}

void GlStillBackground::restore(int x, int y, const int* hole) {
    unusedFrames = 0;
    ++uses_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(showProgram_);
    glUniform2i(originLocation_, x, y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pictureColor_);
    glBindVertexArray(showVao_);
    if (!hole) {
        glDisable(GL_SCISSOR_TEST);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        // The bands above, below, left and right of the hole.
        const int bands[4][4] = {{x, hole[3], x + width_, y + height_}, {x, y, x + width_, hole[1]},
                                 {x, hole[1], hole[0], hole[3]}, {hole[2], hole[1], x + width_, hole[3]}};
        glEnable(GL_SCISSOR_TEST);
        for (const auto& b : bands) {
            if (b[2] <= b[0] || b[3] <= b[1]) continue;
            glScissor(b[0], b[1], b[2] - b[0], b[3] - b[1]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    glEnable(GL_DEPTH_TEST);
}

void GlStillBackground::release() {
    // A picture let go before it paid for its taking (frames that could not draw from it, such as
    // those with particles in view) makes the next one wait longer, as one that changed soon does.
    if (shows_ && uses_ < kStillShortLife) hold_ = std::min(hold_ * 2, kStillMaxHold);
    freeTargets();
    shows_ = false;
    pictureDraws_.clear();
}

void GlStillBackground::freeTargets() {
    if (pictureFb_) glDeleteFramebuffers(1, &pictureFb_);
    if (pictureColor_) glDeleteTextures(1, &pictureColor_);
    pictureFb_ = pictureColor_ = 0;
    width_ = height_ = 0;
}

}  // namespace engine
