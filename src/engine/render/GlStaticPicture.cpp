/*
 * Keeps a texture of static meshes seen from straight above, and a grid that carries it at the
 * ground's height. areaOf gives the bounds from which sizeFor and topDown derive the texture's
 * size and its projection. shows compares the recorded items and look with the current ones; when
 * they differ, begin opens a framebuffer on the texture, the caller draws the meshes, and finish
 * closes it, rebuilds the grid and records the new state. drawGround then needs only the texture
 * and the grid. The GL calls, those of the destructor included, need the context current.
 */
#include "engine/render/GlStaticPicture.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Cells of the ground grid across the picture's wider side. The fog's distance is interpolated
// across a cell; with cells of a few dozen units and a camera a few hundred units up, that is within
// a fraction of a unit of the true distance.
constexpr int kGroundCells = 32;

// Texels per screen pixel: turned with the map and filtered, a picture at twice the screen's
// pixels keeps the ground's edges as sharp as drawing the triangles did.
constexpr float kOversample = 2.0f;

// Interleaved without gaps: 12 floats, 48 bytes a vertex, with the fields at offsets 0, 12, 24 and
// 40. buildGround repeats the length of each field in its attribute pointers, so the two must
// change together.
struct GroundVertex {
    float pos[3];
    float normal[3];
    float color[4];
    float uv[2];
};

// Exact comparison, column by column: the slightest move of a renderer counts as a change.
bool sameMatrix(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        if (a[c] != b[c]) return false;
    return true;
}

}  // namespace

// Pointers are compared by address and never followed here, so a recorded item may outlive its
// renderer. Colour and emissive are compared by value because a material edited in place keeps its
// address.
bool GlStaticPicture::Item::operator==(const Item& o) const {
    return renderer == o.renderer && mesh == o.mesh && material == o.material && vertexCount == o.vertexCount &&
           tint == o.tint && color == o.color && emissive == o.emissive && sameMatrix(model, o.model);
}

// Fog has no field here: it is added as the grid is drawn, so a change of fog alone does not call
// for a new picture.
bool GlStaticPicture::Look::operator==(const Look& o) const {
    return sunDirection == o.sunDirection && sunColor == o.sunColor && ambient == o.ambient && background == o.background;
}

GlStaticPicture::~GlStaticPicture() {
    // Zero marks an object not made or already freed. The framebuffer and its depth buffer are
    // still held here only if the picture dies between begin and finish.
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

void GlStaticPicture::sizeFor(const Area& a, float pixelsPerUnit, int maxSize, int& width, int& height) {
    auto texels = [&](float extent) {
        // 100 units at 3 pixels per unit give 100 * 3 * 2 = 600 texels. The cap of 1e6 comes
        // before the cast because converting a float too large for int is undefined; an infinite
        // or NaN size falls back to 16.
        const float t = std::ceil(extent * pixelsPerUnit * kOversample);
        return std::clamp(std::isfinite(t) ? static_cast<int>(std::min(t, 1e6f)) : 16, 16, std::max(16, maxSize));
    };
    width = texels(a.x1 - a.x0);
    height = texels(a.z1 - a.z0);
}

GlStaticPicture::Area GlStaticPicture::areaOf(const std::vector<Item>& items) {
    // Starts inside out so that the first corner sets every bound; an empty list returns it that
    // way, with x0 above x1.
    Area a{1e30f, 1e30f, -1e30f, -1e30f, 1e30f, -1e30f};
    for (const Item& it : items) {
        const Bounds& b = it.mesh->bounds;
        // The bits of k pick min or max per axis: k = 5 is max x, min y, max z. All eight corners
        // are needed because a rotation can make any of them the outermost.
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner{(k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z};
            const Vec3 p(it.model * glm::vec4(corner, 1.0f));
            a.x0 = std::min(a.x0, p.x), a.x1 = std::max(a.x1, p.x);
            a.y0 = std::min(a.y0, p.y), a.y1 = std::max(a.y1, p.y);
            a.z0 = std::min(a.z0, p.z), a.z1 = std::max(a.z1, p.z);
        }
    }
    return a;
}

glm::mat4 GlStaticPicture::topDown(const Area& a) {
    // x to clip x, z to clip y, height to depth (higher is nearer), each area edge on a clip edge; a
    // margin on the heights keeps the top and bottom faces off the clip planes.
    const float hx = std::max((a.x1 - a.x0) * 0.5f, 1e-3f), hz = std::max((a.z1 - a.z0) * 0.5f, 1e-3f);
    // Heights 0 to 4 give hy = 3 and cy = 2, so the top lands at depth -2/3 and the floor at 2/3.
    // The added 1 also keeps the divisor above zero for flat ground.
    const float hy = std::max((a.y1 - a.y0) * 0.5f, 0.0f) + 1.0f;
    const float cx = (a.x0 + a.x1) * 0.5f, cz = (a.z0 + a.z1) * 0.5f, cy = (a.y0 + a.y1) * 0.5f;
    glm::mat4 m(0.0f);
    // glm indexes column first, so m[1][2] takes world y into clip z. For x from 10 to 30, hx is
    // 10 and cx is 20: x = 10 gives 1 - 2 = -1 and x = 30 gives 1.
    m[0][0] = 1.0f / hx;
    m[1][2] = -1.0f / hy;
    m[2][1] = 1.0f / hz;
    m[3] = glm::vec4(-cx / hx, -cz / hz, cy / hy, 1.0f);
    return m;
}

std::vector<float> GlStaticPicture::groundHeights(const std::vector<Item>& items, const Area& a, int cells) {
    const int n = cells + 1;
    std::vector<float> h(static_cast<std::size_t>(n) * n, -1e30f);
    const float sx = (a.x1 - a.x0) / float(cells), sz = (a.z1 - a.z0) / float(cells);
    // An area without width or depth has no cells to divide by; written as a negation, the test
    // catches NaN too.
    if (!(sx > 0) || !(sz > 0)) return std::vector<float>(h.size(), a.y0);
    for (const Item& it : items) {
        const std::vector<Vec3>& pos = it.mesh->positions;
        // Positions are read as separate triangles, three in a row without an index list.
        for (std::size_t t = 0; t + 2 < pos.size(); t += 3) {
            const Vec3 p0(it.model * glm::vec4(pos[t], 1.0f)), p1(it.model * glm::vec4(pos[t + 1], 1.0f)),
                p2(it.model * glm::vec4(pos[t + 2], 1.0f));
            // Twice the signed area in x-z. Its sign follows the winding and cancels in the
            // weights below, so either winding works.
            const float area = (p1.x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (p1.z - p0.z);
            if (std::fabs(area) < 1e-9f) continue;   // seen edge-on from above
            // Only grid corners inside the triangle's bounding box are tried. With a.x0 = 0 and sx
            // = 10, a triangle from x = 12 to 37 covers columns 2 to 3; one that lies between two
            // columns gives i0 > i1 and is skipped.
            const int i0 = std::max(0, static_cast<int>(std::ceil((std::min({p0.x, p1.x, p2.x}) - a.x0) / sx)));
            const int i1 = std::min(cells, static_cast<int>(std::floor((std::max({p0.x, p1.x, p2.x}) - a.x0) / sx)));
            const int j0 = std::max(0, static_cast<int>(std::ceil((std::min({p0.z, p1.z, p2.z}) - a.z0) / sz)));
            const int j1 = std::min(cells, static_cast<int>(std::floor((std::max({p0.z, p1.z, p2.z}) - a.z0) / sz)));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float x = a.x0 + float(i) * sx, z = a.z0 + float(j) * sz;
                    // Barycentric weights in x-z; corners on an edge count for both triangles.
                    const float w1 = ((x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (z - p0.z)) / area;
                    const float w2 = ((p1.x - p0.x) * (z - p0.z) - (x - p0.x) * (p1.z - p0.z)) / area;
                    const float w0 = 1 - w1 - w2;
                    constexpr float kEdge = -1e-4f;
                    // The small negative limit keeps corners that rounding puts just outside an
                    // edge, which would otherwise leave holes between neighbouring triangles.
                    if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
                    float& out = h[static_cast<std::size_t>(j) * n + i];
                    out = std::max(out, w0 * p0.y + w1 * p1.y + w2 * p2.y);
                }
        }
    }
    for (float& v : h)
        if (v < -1e29f) v = a.y0;
    return h;
}

// Items are compared in order, so the caller must list them in the same order each time. The cheap
// tests run first.
bool GlStaticPicture::shows(const std::vector<Item>& items, const Look& look, int width, int height) const {
    return texture_ && width == width_ && height == height_ && look == look_ && items == items_;
}

bool GlStaticPicture::begin(int width, int height, const Look& look) {
    // A retake at the same size reuses the texture, and the clear below wipes the old picture.
    if (!texture_ || width != width_ || height != height_) {
        if (texture_) glDeleteTextures(1, &texture_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // No mipmaps are made, and GL's default minifying filter would need them to sample the
        // texture at all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        width_ = width;
        height_ = height;
    }
    items_.clear();   // until finish(), it shows nothing known
    // The depth buffer lives only while the picture is taken. Its depth is height over the map's
    // whole rise (linear, from straight above), so 16 bits tell layers apart to a few thousandths of
    // the rise and keep the same picture at half the memory of 24 (which llvmpipe stores in 32).
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The texture and its size stay for a later attempt; only the objects made for this one
        // are freed.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depth_);
        framebuffer_ = depth_ = 0;
        return false;
    }
    // finish does not put the viewport back, so the caller must set its own afterwards.
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and the depth mask, so state left by earlier drawing could leave
    // part of the picture uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(look.background.x, look.background.y, look.background.z, look.background.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlStaticPicture::finish(std::vector<Item> items, const Look& look, const Area& area) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = depth_ = 0;
    // Must come before the move below, which empties items.
    buildGround(items, area);
    items_ = std::move(items);
    look_ = look;
}

void GlStaticPicture::buildGround(const std::vector<Item>& items, const Area& a) {
    const int cells = kGroundCells, n = cells + 1;
    const std::vector<float> heights = groundHeights(items, a, cells);
    std::vector<GroundVertex> verts;
    verts.reserve(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // v grows with z, as topDown puts z0 on the bottom clip edge, which is the texture's
            // first row; no flip is needed.
            const float u = float(i) / float(cells), v = float(j) / float(cells);
            const float x = a.x0 + (a.x1 - a.x0) * u, z = a.z0 + (a.z1 - a.z0) * v;
            verts.push_back({{x, heights[static_cast<std::size_t>(j) * n + i], z}, {0, 1, 0}, {1, 1, 1, 1}, {u, v}});
        }
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(cells) * cells * 6);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // 33 x 33 corners make 1089 vertices, well within 16 bits. For j = 1, i = 2: c = 35,
            // right = 36, up = 68, diagonal = 69.
            const auto c = static_cast<std::uint16_t>(j * n + i);
            const auto right = static_cast<std::uint16_t>(c + 1), up = static_cast<std::uint16_t>(c + n),
                       diagonal = static_cast<std::uint16_t>(c + n + 1);
            // Both triangles wind so that their right-hand normal is +y, matching the normal
            // stored in the vertices.
            indices.insert(indices.end(), {c, diagonal, right, c, up, diagonal});
        }
    // Made once; later pictures refill the same buffers.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GroundVertex)), verts.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GroundVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GroundVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GroundVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GroundVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GroundVertex, uv)));
    // The vertex array records this binding, so it must be made while vao_ is bound; drawGround
    // relies on it and binds no index buffer itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    indexCount_ = static_cast<int>(indices.size());
}

void GlStaticPicture::drawGround() const {
    // Binds to whichever texture unit is active, so the caller selects the one its program
    // samples. The vertex array stays bound afterwards.
    if (!vao_ || !texture_) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace engine
