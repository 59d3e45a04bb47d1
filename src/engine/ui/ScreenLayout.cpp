// Sections: measuring · cameras · canvases · GUI · JSON
#include "engine/ui/ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RecordingGuiBackend.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// ---------------------------------------------------------------- measuring

// The faces, rasterised small: only their metrics are used. Loaded on first use, once per run.
const FontAtlas* fontFor(bool bold) {
    // A face that fails to load is remembered as such and comes out as null; glyphBox then returns
    // false and texts in that face are left out of the layout.
    struct Faces {
        FontAtlas atlas[2];
        bool ok[2] = {false, false};
    };
    static Faces faces = [] {
        Faces f;
        std::string error;
        f.ok[0] = f.atlas[0].load(fontPath(false), 16, error);
        f.ok[1] = f.atlas[1].load(fontPath(true), 16, error);
        return f;
    }();
    int i = bold ? 1 : 0;
    return faces.ok[i] ? &faces.atlas[i] : nullptr;
}

// The box of the glyphs of a text laid out at its anchor, em units, y up; false when nothing shows.
bool glyphBox(const std::string& text, TextAnchor anchor, bool bold, Rect& out) {
    const FontAtlas* font = fontFor(bold);
    if (!font || text.empty()) return false;
    std::vector<GlyphQuad> quads;
    font->layout(text, anchor, quads);
    if (quads.empty()) return false;
    // The limits start inside out, so the first quad sets all four sides. Both corners of a quad
    // go into each minimum and maximum, so their order does not matter.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const GlyphQuad& q : quads) {
        x0 = std::min({x0, q.x0, q.x1});
        x1 = std::max({x1, q.x0, q.x1});
        y0 = std::min({y0, q.y0, q.y1});
        y1 = std::max({y1, q.y0, q.y1});
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// A box grown point by point. It starts inside out, which is what empty() recognises; after a
// single point it has no size but is no longer empty.
struct Bounds2 {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = -std::numeric_limits<float>::max(), y1 = -std::numeric_limits<float>::max();
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0 || y1 < y0; }
};

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: 0 to 10 and
// 10 to 20 give false.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Walks from the object up to its root, putting each parent's name in front.
std::string pathOf(const GameObject& o) {
    std::string path = o.name;
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

// ---------------------------------------------------------------- cameras

// World points seen by a camera, as screen points. A perspective camera sees only what lies beyond
// its near plane, so each polygon is cut there first: a part of a cockpit behind the eye must not
// stretch the box across the screen.
class Projector {
public:
    // The camera is held by reference and must outlive the projector. The near distance is kept at
    // 1e-4 or more, so that no point of a perspective view is projected from a depth of zero.
    Projector(const Camera& cam, const Rect& view) : cam_(cam), view_(view) {
        inverse_ = math::inverse(cam.transform().rotation());
        eye_ = cam.transform().position();
        near_ = std::max(cam.nearClipPlane, 1e-4f);
    }
    // Adds one convex polygon to the box; n may be at most 4, the size of the local array. Calls
    // accumulate, so a whole mesh is fed in triangle by triangle before result is asked.
    void polygon(const Vec3* world, int n) {
        Vec3 local[4];
        for (int i = 0; i < n; ++i) local[i] = math::rotate(inverse_, world[i] - eye_);
        // Without perspective nothing is divided by depth, so points behind the eye do not stretch
        // the box and need no cutting.
        if (cam_.orthographic) {
            for (int i = 0; i < n; ++i) point(local[i]);
            return;
        }
        // Walks the edges, the last one closing back to the first corner. A corner beyond the near
        // plane is kept, and an edge that crosses the plane adds its crossing point; a polygon
        // wholly in front of the plane's far side adds nothing.
        for (int i = 0; i < n; ++i) {
            const Vec3& a = local[i];
            const Vec3& b = local[(i + 1) % n];
            bool aIn = a.z >= near_, bIn = b.z >= near_;
            if (aIn) point(a);
            // The two ends lie on different sides, so their depths differ and the division is
            // sound. With near 0.3, a at depth 1.3 and b at -0.7, the factor is -1 / -2 = 0.5,
            // halfway along the edge.
            if (aIn != bIn) point(a + (b - a) * ((near_ - a.z) / (b.z - a.z)));
        }
    }
    // The projected box, whole: a part beyond the view is kept, so that a layout check sees what runs
    // off the screen. Nothing comes out for what lies wholly outside the view (it is not drawn).
    bool result(Rect& out) const {
        if (box_.empty()) return false;
        Rect r{box_.x0, box_.y0, box_.x1 - box_.x0, box_.y1 - box_.y0};
        Rect shown = intersect(r, view_);
        // Both sizes must be zero to stop here, so a quad seen edge-on, with height but no width,
        // goes on to the next test.
        if (shown.width <= 0 && shown.height <= 0) return false;
        // Catches a box beside the view, which the test above lets through: in a view of x 0 to
        // 100, a box at x 120 to 130 and y 10 to 20 still leaves a height of 10, but its left edge
        // lies past 100.
        if (!(box_.x1 >= view_.x && box_.x0 <= view_.x + view_.width && box_.y1 >= view_.y && box_.y0 <= view_.y + view_.height))
            return false;
        out = r;
        return true;
    }

private:
    // Cutting is done in camera space, but worldToScreenPoint takes a world position, so the point
    // is turned back first.
    void point(const Vec3& local) {
        Vec3 world = eye_ + math::rotate(cam_.transform().rotation(), local);
        Vec3 s = cam_.worldToScreenPoint(world);
        box_.add(s.x, s.y);
    }
    const Camera& cam_;
    Rect view_;
    Quat inverse_;
    Vec3 eye_;
    float near_ = 0.3f;
    Bounds2 box_;
};

bool isOverlay(const Camera& cam) { return cam.clearFlags == CameraClear::Depth || cam.clearFlags == CameraClear::Nothing; }

// Lists one renderer if this camera draws it. The cheap tests come first, then the mesh's box
// against the frustum, and only then is each triangle projected; the result is the box of the real
// triangles, tighter than that of the projected bounds.
void meshElement(const Camera& cam, const Rect& view, const Frustum& frustum, const MeshRenderer& r, std::vector<ScreenElement>& out) {
    const Mesh* mesh = r.mesh.get();
    int layer = r.gameObject().layer;
    // The layer's range is checked before the shift, since shifting a 32-bit int by a negative
    // count or by 32 and more is undefined.
    if (!mesh || mesh->positions.size() < 3 || layer < 0 || layer >= 32 || !(cam.cullingMask & (1 << layer))) return;
    if (r.tint.w <= 0) return;
    const Transform& t = r.transform();
    Vec3 p = t.position(), s = t.lossyScale();
    Quat q = t.rotation();
    Vec3 e = mesh->bounds.extents();
    // The bounds are scaled, then turned and moved with the object, in the same order as the
    // vertices below, so that both describe the same place.
    Vec3 centre = p + math::rotate(q, s * mesh->bounds.center());
    if (!frustum.intersectsBox(centre, math::rotate(q, Vec3{s.x * e.x, 0, 0}), math::rotate(q, Vec3{0, s.y * e.y, 0}),
                               math::rotate(q, Vec3{0, 0, s.z * e.z})))
        return;
    Projector proj(cam, view);
    // Positions are read three at a time as separate triangles, and a rest of one or two is
    // ignored: 7 positions give 2 triangles.
    for (std::size_t i = 0; i + 2 < mesh->positions.size(); i += 3) {
        Vec3 tri[3];
        for (int k = 0; k < 3; ++k) tri[k] = p + math::rotate(q, s * mesh->positions[i + k]);
        proj.polygon(tri, 3);
    }
    Rect rect;
    if (proj.result(rect)) out.push_back({pathOf(r.gameObject()), "mesh", rect});
}

// Scales the glyph box from em units by the character size, carries its four corners into the
// world and projects them as one quad. A text with no glyphs to show is left out.
void textElement(const Camera& cam, const Rect& view, const TextMesh& t, std::vector<ScreenElement>& out) {
    int layer = t.gameObject().layer;
    if (layer < 0 || layer >= 32 || !(cam.cullingMask & (1 << layer)) || t.color.w <= 0) return;
    Rect box;
    if (!glyphBox(t.text, t.anchor, t.bold, box)) return;
    const float c = t.characterSize;
    const Transform& tr = t.transform();
    Vec3 quad[4] = {tr.transformPoint({box.x * c, box.y * c, 0}), tr.transformPoint({(box.x + box.width) * c, box.y * c, 0}),
                    tr.transformPoint({(box.x + box.width) * c, (box.y + box.height) * c, 0}),
                    tr.transformPoint({box.x * c, (box.y + box.height) * c, 0})};
    // Only what lies between the near and far planes is drawn.
    Vec3 fwd = cam.transform().forward(), eye = cam.transform().position();
    // Depth is measured along the camera's forward direction, and one corner between the planes is
    // enough to keep the text.
    bool inDepth = false;
    for (const Vec3& v : quad) {
        float z = glm::dot(v - eye, fwd);
        inDepth = inDepth || (z >= cam.nearClipPlane && z <= cam.farClipPlane);
    }
    if (!inDepth) return;
    Projector proj(cam, view);
    proj.polygon(quad, 4);
    Rect rect;
    if (proj.result(rect)) out.push_back({pathOf(t.gameObject()), "text3d", rect});
}

// Goes through the cameras in drawing order, so the elements of a later camera follow those of an
// earlier one.
void cameraElements(World& world, std::vector<ScreenElement>& out) {
    const Device& d = world.device();
    const float W = float(d.screenWidth), H = float(d.screenHeight);
    RenderSystem& render = world.render();
    for (Camera* cam : render.camerasByDepth()) {
        Rect view = intersect({cam->rect.x * W, cam->rect.y * H, float(cam->pixelWidth()), float(cam->pixelHeight())}, {0, 0, W, H});
        if (view.width <= 0 || view.height <= 0) continue;
        // Half a pixel of slack keeps a full-screen camera from counting as partial through
        // rounding.
        bool partial = view.x > 0.5f || view.y > 0.5f || view.width < W - 0.5f || view.height < H - 0.5f;
        if (partial) out.push_back({pathOf(cam->gameObject()), "view", view});
        // A camera that clears the picture can still have given its view rectangle above, but its
        // meshes and texts are not listed.
        if (!isOverlay(*cam)) continue;
        Frustum frustum = Frustum::of(*cam);
        for (const MeshRenderer* r : render.renderers()) meshElement(*cam, view, frustum, *r, out);
        for (const TextMesh* t : render.textMeshes()) textElement(*cam, view, *t, out);
    }
}

// ---------------------------------------------------------------- canvases

void canvasTree(const GameObject& o, const Canvas& canvas, const Rect& screen, std::vector<ScreenElement>& out) {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (!o.activeInHierarchy()) return;
    // An object without a RectTransform adds nothing itself, but its children are still visited.
    if (const RectTransform* rt = o.getComponent<RectTransform>()) {
        const Image* image = o.getComponent<Image>();
        if (image && image->enabled() && image->color.w > 0) {
            Rect r = rt->screenRect();
            if (r.width > 0 && r.height > 0 && overlaps(r, screen)) out.push_back({pathOf(o), "image", r});
        }
        const Text* text = o.getComponent<Text>();
        Rect box;
        if (text && text->enabled() && text->color.w > 0 && glyphBox(text->text, text->alignment, text->bold, box)) {
            // Placed as the renderer places it: the alignment's point of the element's rectangle.
            Rect r = rt->screenRect();
            // Screen pixels per em: font size 20 at a scale of 1.5 gives 30, so a glyph box 4 em
            // wide covers 120 pixels.
            float em = float(text->fontSize) * canvas.scaleFactor();
            // The alignment is read as a 3 by 3 grid, row by row from the top: value 5 gives
            // column 2 and row 1, the right edge at half height. As y runs up, row 0 is at r.y +
            // r.height.
            int column = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
            float ox = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.x + r.width;
            float oy = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f : r.y;
            Rect ink{ox + box.x * em, oy + box.y * em, box.width * em, box.height * em};
            if (overlaps(ink, screen)) out.push_back({pathOf(o), "text", ink});
        }
    }
    // Children come after their parent, so what they draw follows it in the list.
    for (const Transform* child : o.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.getComponent<Canvas>()) continue;   // a nested canvas comes in its own turn
        canvasTree(c, canvas, screen, out);
    }
}

// ---------------------------------------------------------------- GUI

void guiElements(World& world, std::vector<ScreenElement>& out) {
    // Only a backend that keeps the list of drawn elements can be read; with another kind the GUI
    // adds nothing.
    auto* backend = dynamic_cast<RecordingGuiBackend*>(&world.gui().backend());
    if (!backend) return;
    const float H = float(world.device().screenHeight);
    for (const RecordingGuiBackend::Drawn& d : backend->drawn()) {
        // Turns a top-left origin into a bottom-left one: on a screen 600 high, an element at y
        // 100 and 50 high gets y 450, its lower edge.
        Rect r{d.screen.x, H - d.screen.y - d.screen.height, d.screen.width, d.screen.height};
        out.push_back({d.kind + ":" + d.name, "gui", r});
    }
}

}  // namespace

// Builds the list in drawing order, with the GUI between the two groups of canvases. Both loops
// run over the same list with opposite tests, so each canvas is started from exactly once.
std::vector<ScreenElement> screenLayout(World& world) {
    std::vector<ScreenElement> out;
    cameraElements(world, out);
    const Device& d = world.device();
    Rect screen{0, 0, float(d.screenWidth), float(d.screenHeight)};
    std::vector<Canvas*> canvases = world.ui().canvases();
    for (Canvas* c : canvases)
        if (c->sortingOrder < Canvas::kOverlayOrder) canvasTree(c->gameObject(), *c, screen, out);
    guiElements(world, out);
    for (Canvas* c : canvases)
        if (c->sortingOrder >= Canvas::kOverlayOrder) canvasTree(c->gameObject(), *c, screen, out);
    return out;
}

// ---------------------------------------------------------------- JSON

Json screenLayoutJson(const std::vector<ScreenElement>& elements) {
    Json list = Json::array();
    for (const ScreenElement& e : elements) {
        // The edges are rounded outwards, not the width: x 10.6 with width 5.6 ends at 16.2 and
        // becomes 10 to 17, width 7. Rounding the width alone would give 6 and cut off the end.
        float x0 = std::floor(e.rect.x), y0 = std::floor(e.rect.y);
        float x1 = std::ceil(e.rect.x + e.rect.width), y1 = std::ceil(e.rect.y + e.rect.height);
        list.push_back(Json{{"name", e.name}, {"kind", e.kind}, {"rect", Json::array({int(x0), int(y0), int(x1 - x0), int(y1 - y0)})}});
    }
    return list;
}

}  // namespace engine
