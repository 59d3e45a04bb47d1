#include "engine/render/CoveredRows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// How far inside its edges a face must cover a pixel's centre to count it: more than our projection
// and the rasteriser's snapping to sub-pixels can differ by.
constexpr float kMarginX = 0.5f;
constexpr float kMarginY = 0.1f;

// Which of the box's faces a triangle lies on (0..5: -x, +x, -y, +y, -z, +z), or -1.
int faceOf(const Vec3& a, const Vec3& b, const Vec3& c, const Bounds& box) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const float at = side ? box.max[axis] : box.min[axis];
            if (a[axis] == at && b[axis] == at && c[axis] == at) return axis * 2 + side;
        }
    return -1;
}

bool isCorner(const Vec3& p, const Bounds& box) {
    for (int axis = 0; axis < 3; ++axis)
        if (p[axis] != box.min[axis] && p[axis] != box.max[axis]) return false;
    return true;
}

}  // namespace

bool isClosedBox(const Mesh& mesh) {
    const std::vector<Vec3>& p = mesh.positions;
    if (p.size() != 36) return false;
    const Bounds& box = mesh.bounds;
    const Vec3 size = box.max - box.min;
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return false;
    std::array<int, 6> triangles{};
    std::array<float, 6> area{};
    std::array<std::vector<Vec3>, 6> corners;
    for (std::size_t i = 0; i < p.size(); i += 3) {
        const int face = faceOf(p[i], p[i + 1], p[i + 2], box);
        if (face < 0 || !isCorner(p[i], box) || !isCorner(p[i + 1], box) || !isCorner(p[i + 2], box)) return false;
        // Wound as the models are, the cross product of the edges pointing out (Mesh::computeFlatNormals):
        // a face wound the other way is culled where the box is seen from outside.
        const Vec3 n = glm::cross(p[i + 1] - p[i], p[i + 2] - p[i]);
        const int axis = face / 2;
        const float outward = face % 2 ? 1.0f : -1.0f;
        if (!(n[axis] * outward > 0)) return false;
        ++triangles[face];
        area[face] += 0.5f * std::fabs(n[axis]);
        for (int k = 0; k < 3; ++k)
            if (std::find(corners[face].begin(), corners[face].end(), p[i + k]) == corners[face].end()) corners[face].push_back(p[i + k]);
    }
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float whole = size[(axis + 1) % 3] * size[(axis + 2) % 3];
        // Two triangles on all four corners of a rectangle that add up to all of it are its two halves.
        if (triangles[face] != 2 || corners[face].size() != 4 || std::fabs(area[face] - whole) > whole * 1e-5f) return false;
    }
    return true;
}

void CoveredRows::begin(const glm::mat4& viewProj, const Vec3& eye, int width, int height) {
    viewProj_ = viewProj;
    eye_ = eye;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    boxes_ = 0;
    faces_.clear();
}

void CoveredRows::addBox(const glm::mat4& model) {
    const glm::mat3 linear(model);
    if (!(std::fabs(glm::determinant(linear)) > 1e-12f)) return;
    const Vec3 local = Vec3(glm::inverse(model) * glm::vec4(eye_, 1.0f));
    if (std::fabs(local.x) <= 0.5f && std::fabs(local.y) <= 0.5f && std::fabs(local.z) <= 0.5f) return;
    const glm::mat3 normals = glm::transpose(glm::inverse(linear));
    const int box = boxes_++;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        Vec3 n(0);
        n[axis] = face % 2 ? 1.0f : -1.0f;
        Vec3 centre(0);
        centre[axis] = n[axis] * 0.5f;
        const Vec3 worldCentre = Vec3(model * glm::vec4(centre, 1.0f));
        const Vec3 worldNormal = glm::normalize(normals * n);
        // Only the faces that turn toward the eye are drawn over what lies behind the box.
        if (!(glm::dot(worldNormal, eye_ - worldCentre) > 0)) continue;
        Vec4 clip[4];
        const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, vs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int k = 0; k < 4; ++k) {
            Vec3 corner = centre;
            corner[u] = us[k];
            corner[v] = vs[k];
            clip[k] = viewProj_ * model * glm::vec4(corner, 1.0f);
        }
        addFace(clip, worldNormal, glm::dot(worldNormal, worldCentre), box);
    }
}

// Cuts the face to the part between the near and the far plane, where it is drawn, and records what it
// covers of each row, less the margins.
void CoveredRows::addFace(const Vec4* quad, const Vec3& normal, float offset, int box) {
    std::vector<Vec4> poly(quad, quad + 4), next;
    for (int plane = 0; plane < 2; ++plane) {
        // Inside the near plane z >= -w, inside the far plane z <= w.
        auto inside = [plane](const Vec4& p) { return plane == 0 ? p.z + p.w : p.w - p.z; };
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec4& a = poly[i];
            const Vec4& b = poly[(i + 1) % poly.size()];
            const float da = inside(a), db = inside(b);
            if (da >= 0) next.push_back(a);
            if ((da >= 0) != (db >= 0)) next.push_back(a + (b - a) * (da / (da - db)));
        }
        poly.swap(next);
        if (poly.size() < 3) return;
    }
    std::vector<glm::vec2> pts;
    for (const Vec4& p : poly) {
        if (!(p.w > 0)) return;
        pts.push_back({(p.x / p.w * 0.5f + 0.5f) * float(width_), (p.y / p.w * 0.5f + 0.5f) * float(height_)});
    }
    float lo = pts[0].y, hi = pts[0].y;
    for (const glm::vec2& q : pts) {
        lo = std::min(lo, q.y);
        hi = std::max(hi, q.y);
    }
    // Where a line across the polygon at height y enters and leaves it.
    auto across = [&](float y, float& left, float& right) {
        left = INFINITY;
        right = -INFINITY;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const glm::vec2& a = pts[i];
            const glm::vec2& b = pts[(i + 1) % pts.size()];
            if ((a.y <= y) == (b.y <= y)) continue;
            const float x = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
            left = std::min(left, x);
            right = std::max(right, x);
        }
        return left <= right;
    };
    Face f;
    f.normal = normal;
    f.offset = offset;
    f.box = box;
    f.firstRow = std::max(0, static_cast<int>(std::floor(lo)));
    f.lastRow = std::max(f.firstRow, std::min(height_, static_cast<int>(std::ceil(hi)) + 1));
    f.left.assign(static_cast<std::size_t>(f.lastRow - f.firstRow), INFINITY);
    f.right.assign(f.left.size(), -INFINITY);
    bool any = false;
    for (int row = f.firstRow; row < f.lastRow; ++row) {
        // The polygon is convex: what it covers both a little above and below the centre line, it
        // covers on the centre line too.
        float l0, r0, l1, r1;
        const float y = float(row) + 0.5f;
        if (!across(y - kMarginY, l0, r0) || !across(y + kMarginY, l1, r1)) continue;
        const std::size_t i = static_cast<std::size_t>(row - f.firstRow);
        f.left[i] = std::max(l0, l1) + kMarginX;
        f.right[i] = std::min(r0, r1) - kMarginX;
        any = any || f.left[i] < f.right[i];
    }
    if (any) faces_.push_back(std::move(f));
}

// The runs are read off from the left: a box's faces share their edges, so its runs join where they
// touch; runs of different boxes must overlap. A run covers the pixel centres strictly inside it.
bool CoveredRows::covers(float from, float to) const {
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.left < b.left; });
    // The next pixel centre not yet covered, and the last that must be.
    float need = std::max(0.5f, std::ceil(from - 0.5f) + 0.5f);
    const float end = std::min(float(width_) - 0.5f, to);
    int box = -1;
    float reach = -INFINITY;
    for (const Run& r : runs_) {
        if (need > end) break;
        // Touching the run of the same box that covered last is as good as overlapping it.
        const bool joins = r.box == box && r.left <= reach + 2 * kMarginX;
        if (r.left >= need && !joins) return false;
        if (r.right > need) {
            need = std::ceil(r.right - 0.5f) + 0.5f;
            reach = r.right;
            box = r.box;
        }
    }
    return need > end;
}

void CoveredRows::uncovered(int& first, int& last) const {
    auto rowCovered = [&](int row) {
        runs_.clear();
        for (const Face& f : faces_) {
            if (row < f.firstRow || row >= f.lastRow) continue;
            const std::size_t i = static_cast<std::size_t>(row - f.firstRow);
            if (f.left[i] < f.right[i]) runs_.push_back({f.left[i], f.right[i], f.box});
        }
        return covers(0.0f, float(width_));
    };
    first = 0;
    while (first < height_ && rowCovered(first)) ++first;
    last = height_;
    while (last > first && rowCovered(last - 1)) --last;
}

bool CoveredRows::hides(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) const {
    if (faces_.empty()) return false;
    Vec3 corners[8];
    for (int k = 0; k < 8; ++k) corners[k] = c + ((k & 1) ? ax : -ax) + ((k & 2) ? ay : -ay) + ((k & 4) ? az : -az);
    // The faces whose planes the whole box lies beyond, seen from the eye, with a little to spare for
    // the depth buffer's precision: a ray to any of its points crosses such a face's plane once, in
    // front of the point, and where the face covers the ray's pixel it crosses the face itself.
    behind_.clear();
    for (const Face& f : faces_) {
        bool beyond = true;
        for (const Vec3& p : corners)
            if (!(glm::dot(f.normal, p) - f.offset < -1e-3f * (1.0f + glm::length(p - eye_)))) beyond = false;
        if (beyond) behind_.push_back(&f);
    }
    if (behind_.empty()) return false;
    // The box's rectangle on the screen, a pixel wider all round; all of the view when a corner is
    // behind the eye.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const Vec3& p : corners) {
        const Vec4 q = viewProj_ * glm::vec4(p, 1.0f);
        if (!(q.w > 1e-6f)) {
            x0 = y0 = -INFINITY;
            x1 = y1 = INFINITY;
            break;
        }
        const float x = (q.x / q.w * 0.5f + 0.5f) * float(width_), y = (q.y / q.w * 0.5f + 0.5f) * float(height_);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const int firstRow = static_cast<int>(std::max(0.0f, std::floor(y0 - 1.5f)));
    const int lastRow = static_cast<int>(std::min(float(height_), std::ceil(y1 + 1.5f)));
    if (firstRow >= lastRow || x1 + 1 < 0 || x0 - 1 > float(width_)) return false;   // outside the view
    for (int row = firstRow; row < lastRow; ++row) {
        runs_.clear();
        for (const Face* f : behind_) {
            if (row < f->firstRow || row >= f->lastRow) continue;
            const std::size_t i = static_cast<std::size_t>(row - f->firstRow);
            if (f->left[i] < f->right[i]) runs_.push_back({f->left[i], f->right[i], f->box});
        }
        if (!covers(x0 - 1, x1 + 1)) return false;
    }
    return true;
}

}  // namespace engine
