// Writes the game's low-poly models as text OBJ files: gen_models <output-dir> -> <output-dir>/models/.
//
// Every model is assembled from small closed solids (boxes, lofted bodies, plates, spheres). Each
// triangle is wound from an outward hint, so the whole set shares one convention:
//   normal = normalize(cross(b - a, c - a)) points outward.
// In our left-handed frame (+x right, +y up, +z forward) a face seen from outside therefore lists its
// corners clockwise. Flat pieces meant to be seen from both sides (quad, reticle, gauges) are written
// once per winding. Every solid is checked for a positive enclosed volume before it is kept, so an
// inside-out part stops the build instead of rendering black.
//
// Sections: maths · mesh · primitives · aircraft · ground objects · pickups and effects ·
// cockpit and gauges · terrain and water · writing files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------- maths

struct V2 {
    double x = 0, y = 0;
};

struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalize(V3 a) {
    const double l = length(a);
    return l > 0 ? a * (1.0 / l) : a;
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }
double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Col {
    double r = 1, g = 1, b = 1;
};

Col mix(Col a, Col b, double t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }

// Affine transform p' = m * p + t, m stored by rows.
struct Xf {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    V3 t{};

    V3 apply(V3 p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + t.x, m[3] * p.x + m[4] * p.y + m[5] * p.z + t.y,
                m[6] * p.x + m[7] * p.y + m[8] * p.z + t.z};
    }
    double det() const {
        return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]);
    }
};

// a * b applies b first.
Xf operator*(const Xf& a, const Xf& b) {
    Xf r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    r.t = a.apply(b.t);
    return r;
}

Xf translate(V3 t) {
    Xf x;
    x.t = t;
    return x;
}
Xf scaling(V3 s) {
    Xf x;
    x.m = {s.x, 0, 0, 0, s.y, 0, 0, 0, s.z};
    return x;
}
// Same numeric sense as the engine: +x pitches +z down, +y turns +z toward +x, +z lifts +x toward +y.
Xf rotX(double deg) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    Xf x;
    x.m = {1, 0, 0, 0, c, -s, 0, s, c};
    return x;
}
Xf rotY(double deg) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    Xf x;
    x.m = {c, 0, s, 0, 1, 0, -s, 0, c};
    return x;
}
Xf rotZ(double deg) {
    const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    Xf x;
    x.m = {c, -s, 0, s, c, 0, 0, 0, 1};
    return x;
}
const Xf kMirrorX = scaling({-1, 1, 1});

// Integer hash to [0, 1): the only source of variety, so every run writes the same bytes.
double hash01(int32_t a, int32_t b, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(a) * 0x8da6b343u ^ static_cast<uint32_t>(b) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (h >> 8) * (1.0 / 16777216.0);
}

// ----------------------------------------------------------------------------------------------- mesh

struct Mesh {
    struct Vert {
        V3 p;
        Col c;
    };
    std::vector<Vert> verts;
    std::vector<std::array<int, 3>> tris;

    int vertex(V3 p, Col c) {
        verts.push_back({p, c});
        return static_cast<int>(verts.size()) - 1;
    }

    // Triangle over existing vertices, wound so that its normal agrees with `outward`.
    void triIdx(int a, int b, int c, V3 outward) {
        const V3 n = cross(verts[b].p - verts[a].p, verts[c].p - verts[a].p);
        if (length(n) < 1e-12) return;  // degenerate corners of lofts and wedges
        if (dot(n, outward) < 0) std::swap(b, c);
        tris.push_back({a, b, c});
    }

    void tri3(V3 a, Col ca, V3 b, Col cb, V3 c, Col cc, V3 outward) {
        const V3 n = cross(b - a, c - a);
        if (length(n) < 1e-12) return;
        if (dot(n, outward) < 0) {
            std::swap(b, c);
            std::swap(cb, cc);
        }
        const int i = vertex(a, ca);
        vertex(b, cb);
        vertex(c, cc);
        tris.push_back({i, i + 1, i + 2});
    }
    void tri(V3 a, V3 b, V3 c, Col col, V3 outward) { tri3(a, col, b, col, c, col, outward); }
    // Corners in order around the quad.
    void quad(V3 a, V3 b, V3 c, V3 d, Col col, V3 outward) {
        tri(a, b, c, col, outward);
        tri(a, c, d, col, outward);
    }
    // A flat quad visible from both sides: both windings over the same corners.
    void twoSidedQuad(V3 a, V3 b, V3 c, V3 d, Col col) {
        const V3 n = cross(b - a, c - a);
        quad(a, b, c, d, col, n);
        quad(a, b, c, d, col, n * -1.0);
    }
    // A flat quad seen from the side `facing` points to only.
    void oneSidedQuad(V3 a, V3 b, V3 c, V3 d, Col col, V3 facing) { quad(a, b, c, d, col, facing); }

    void append(const Mesh& o, const Xf& xf = {}) {
        const bool flip = xf.det() < 0;  // a mirror turns the winding inside out
        const int base = static_cast<int>(verts.size());
        for (const Vert& v : o.verts) verts.push_back({xf.apply(v.p), v.c});
        for (const auto& t : o.tris) {
            if (flip)
                tris.push_back({base + t[0], base + t[2], base + t[1]});
            else
                tris.push_back({base + t[0], base + t[1], base + t[2]});
        }
    }

    double signedVolume() const {
        double v = 0;
        for (const auto& t : tris) v += dot(verts[t[0]].p, cross(verts[t[1]].p, verts[t[2]].p));
        return v / 6.0;
    }
};

// Raised by a solid that encloses no positive volume: a construction mistake, not bad input.
struct InsideOut : std::logic_error {
    using std::logic_error::logic_error;
};

// Keeps a closed solid after checking that its faces point outward.
void addSolid(Mesh& into, const Mesh& part, const Xf& xf = {}, const char* what = "part") {
    Mesh placed;
    placed.append(part, xf);
    if (placed.tris.empty()) return;
    if (!(placed.signedVolume() > 0)) throw InsideOut(std::string(what) + " is inside out or open");
    into.append(placed);
}

// A symmetric solid: the given right-hand part and its mirror image on the left.
void addMirrored(Mesh& into, const Mesh& part, const Xf& xf = {}, const char* what = "part") {
    addSolid(into, part, xf, what);
    addSolid(into, part, kMirrorX * xf, what);
}

// ------------------------------------------------------------------------------------------ primitives

// Convex hexahedron: corners 0..3 around one face, 4..7 around the opposite face in the same order.
Mesh hexa(const std::array<V3, 8>& p, Col col) {
    Mesh m;
    V3 centre{};
    for (const V3& q : p) centre = centre + q * 0.125;
    auto face = [&](int a, int b, int c, int d) {
        const V3 fc = (p[a] + p[b] + p[c] + p[d]) * 0.25;
        m.quad(p[a], p[b], p[c], p[d], col, fc - centre);
    };
    face(0, 1, 2, 3);
    face(4, 5, 6, 7);
    face(0, 1, 5, 4);
    face(1, 2, 6, 5);
    face(2, 3, 7, 6);
    face(3, 0, 4, 7);
    return m;
}

Mesh box(V3 lo, V3 hi, Col col) {
    return hexa({V3{lo.x, lo.y, lo.z}, V3{hi.x, lo.y, lo.z}, V3{hi.x, lo.y, hi.z}, V3{lo.x, lo.y, hi.z},
                 V3{lo.x, hi.y, lo.z}, V3{hi.x, hi.y, lo.z}, V3{hi.x, hi.y, hi.z}, V3{lo.x, hi.y, hi.z}},
                col);
}

Mesh boxAt(V3 centre, V3 size, Col col) { return box(centre - size * 0.5, centre + size * 0.5, col); }

// Rectangular bar from p0 to p1: `w` across, `h` along the direction nearest to `upHint`.
Mesh beam(V3 p0, V3 p1, double w, double h, Col col, V3 upHint = {0, 1, 0}) {
    const V3 d = normalize(p1 - p0);
    V3 u = upHint - d * dot(upHint, d);
    if (length(u) < 1e-6) u = std::abs(d.x) < 0.9 ? V3{1, 0, 0} - d * d.x : V3{0, 0, 1} - d * d.z;
    u = normalize(u);
    const V3 s = normalize(cross(d, u));
    const V3 a = s * (w * 0.5), b = u * (h * 0.5);
    return hexa({p0 - a - b, p0 + a - b, p0 + a + b, p0 - a + b, p1 - a - b, p1 + a - b, p1 + a + b, p1 - a + b}, col);
}

// A cross-section of a lofted body, in a plane of constant z.
struct Ring {
    std::vector<V3> pts;
    Col col;
};

// Oval section: half-width w, height hTop above and hBot below the centre line y = cy.
Ring oval(double z, double cy, double w, double hTop, double hBot, int n, Col col, double cx = 0) {
    Ring r{{}, col};
    for (int k = 0; k < n; ++k) {
        const double a = 2 * kPi * k / n;
        const double s = std::sin(a);
        r.pts.push_back({cx + w * std::cos(a), cy + s * (s > 0 ? hTop : hBot), z});
    }
    return r;
}

// Six-sided chined section for stealthy fuselages: sharp edges at the sides, flat top and belly.
Ring chine(double z, double cy, double w, double hTop, double hBot, Col col) {
    return {{{w, cy, z},
             {0.45 * w, cy + hTop, z},
             {-0.45 * w, cy + hTop, z},
             {-w, cy, z},
             {-0.55 * w, cy - hBot, z},
             {0.55 * w, cy - hBot, z}},
            col};
}

Ring point(double z, double cy, int n, Col col, double cx = 0) {
    return {std::vector<V3>(static_cast<size_t>(n), V3{cx, cy, z}), col};
}

// Joins the rings in order; every ring has the same number of corners and lies in a plane z = const,
// with z running one way. With `smooth`, colours blend from ring to ring; otherwise each band takes
// the colour of the ring it starts from. Open ends are capped.
Mesh loft(const std::vector<Ring>& rings, bool smooth = false) {
    Mesh m;
    const size_t n = rings.front().pts.size();
    const double dir = rings.back().pts[0].z > rings.front().pts[0].z ? 1.0 : -1.0;
    // Turning sense of the corners about the axis, taken from the first ring with an area.
    double turn = 0;
    for (const Ring& r : rings) {
        double area = 0;
        for (size_t j = 0; j < n; ++j) {
            const V3 a = r.pts[j], b = r.pts[(j + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        if (std::abs(area) > 1e-12) {
            turn = area > 0 ? 1.0 : -1.0;
            break;
        }
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Ring& r0 = rings[i];
        const Ring& r1 = rings[i + 1];
        for (size_t j = 0; j < n; ++j) {
            const size_t k = (j + 1) % n;
            // Outward = around the axis crossed with along the body, whatever the radius does.
            const V3 tangent = (r0.pts[k] - r0.pts[j]) + (r1.pts[k] - r1.pts[j]);
            const V3 along = (r1.pts[j] + r1.pts[k]) - (r0.pts[j] + r0.pts[k]);
            const V3 out = cross(tangent, along) * (turn * dir);
            if (smooth) {
                m.tri3(r0.pts[j], r0.col, r0.pts[k], r0.col, r1.pts[k], r1.col, out);
                m.tri3(r0.pts[j], r0.col, r1.pts[k], r1.col, r1.pts[j], r1.col, out);
            } else {
                m.quad(r0.pts[j], r0.pts[k], r1.pts[k], r1.pts[j], r0.col, out);
            }
        }
    }
    auto cap = [&](const Ring& r, V3 out) {
        V3 c{};
        for (const V3& p : r.pts) c = c + p * (1.0 / static_cast<double>(n));
        for (size_t j = 0; j < n; ++j) m.tri(c, r.pts[j], r.pts[(j + 1) % n], r.col, out);
    };
    cap(rings.front(), {0, 0, -dir});
    cap(rings.back(), {0, 0, dir});
    return m;
}

// Round rod along z from the given start point to z1.
Mesh rodZ(V3 start, double z1, double r, int n, Col col) {
    return loft({oval(start.z, start.y, r, r, r, n, col, start.x), oval(z1, start.y, r, r, r, n, col, start.x)});
}

// Upright cylinder from y0 to y1 around (x, z).
Mesh cylinderY(double x, double z, double y0, double y1, double r, int n, Col col) {
    Mesh along = loft({oval(0, 0, r, r, r, n, col), oval(y1 - y0, 0, r, r, r, n, col)});
    Mesh m;
    m.append(along, translate({x, y0, z}) * rotX(-90));  // z axis -> y axis
    return m;
}

// Flat plate in the x-z plane around y = 0: a convex outline of (x, z) corners, thickness per corner.
Mesh plate(const std::vector<V2>& outline, const std::vector<double>& thick, Col col) {
    Mesh m;
    const size_t n = outline.size();
    V2 c{};
    for (const V2& p : outline) c = {c.x + p.x / static_cast<double>(n), c.y + p.y / static_cast<double>(n)};
    auto top = [&](size_t i) { return V3{outline[i].x, thick[i] * 0.5, outline[i].y}; };
    auto bot = [&](size_t i) { return V3{outline[i].x, -thick[i] * 0.5, outline[i].y}; };
    for (size_t i = 1; i + 1 < n; ++i) {
        m.tri(top(0), top(i), top(i + 1), col, {0, 1, 0});
        m.tri(bot(0), bot(i), bot(i + 1), col, {0, -1, 0});
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t k = (i + 1) % n;
        const V3 out{(outline[i].x + outline[k].x) * 0.5 - c.x, 0, (outline[i].y + outline[k].y) * 0.5 - c.y};
        m.quad(top(i), top(k), bot(k), bot(i), col, out);
    }
    return m;
}

Mesh plate(const std::vector<V2>& outline, double thick, Col col) {
    return plate(outline, std::vector<double>(outline.size(), thick), col);
}

// Flying surface: root chord at x = rootX from rootLE to rootTE (z), tip chord at x = tipX,
// thinner toward the tip. Returned in the x-z plane.
Mesh wing(double rootX, double rootLE, double rootTE, double tipX, double tipLE, double tipTE, double rootThick,
          double tipThick, Col col) {
    return plate({{rootX, rootLE}, {tipX, tipLE}, {tipX, tipTE}, {rootX, rootTE}},
                 {rootThick, tipThick, tipThick, rootThick}, col);
}

// Puts a plate built in the x-z plane upright as a fin: its x becomes height, then the fin leans
// outward (toward +x) by `cantDeg` and sits at `at`.
Xf finPlacement(V3 at, double cantDeg) { return translate(at) * rotZ(90 - cantDeg); }

// Icosphere around the origin; `colour` picks each face's colour from its centre.
Mesh icosphere(int subdivisions, double radius, const std::function<Col(V3, int)>& colour) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<V3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (V3& p : v) p = normalize(p);
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::vector<std::array<int, 3>> next;
        std::vector<std::array<int, 3>> mids;  // (low, high, index) of each split edge
        auto mid = [&](int a, int b) {
            const int lo = std::min(a, b), hi = std::max(a, b);
            for (const auto& e : mids)
                if (e[0] == lo && e[1] == hi) return e[2];
            v.push_back(normalize((v[static_cast<size_t>(a)] + v[static_cast<size_t>(b)]) * 0.5));
            const int idx = static_cast<int>(v.size()) - 1;
            mids.push_back({lo, hi, idx});
            return idx;
        };
        for (const auto& tr : f) {
            const int ab = mid(tr[0], tr[1]), bc = mid(tr[1], tr[2]), ca = mid(tr[2], tr[0]);
            next.push_back({tr[0], ab, ca});
            next.push_back({tr[1], bc, ab});
            next.push_back({tr[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        f = std::move(next);
    }
    Mesh m;
    int index = 0;
    for (const auto& tr : f) {
        const V3 a = v[static_cast<size_t>(tr[0])] * radius, b = v[static_cast<size_t>(tr[1])] * radius,
                 c = v[static_cast<size_t>(tr[2])] * radius;
        const V3 centre = (a + b + c) * (1.0 / 3);
        m.tri(a, b, c, colour(centre, index++), centre);
    }
    return m;
}

Mesh icosphere(int subdivisions, double radius, Col col) {
    return icosphere(subdivisions, radius, [col](V3, int) { return col; });
}

// Shallow dish opening toward +z: rim radius `r`, depth `depth`, shell `thick`, centre of the back at 0.
Mesh dish(double r, double depth, double thick, int sides, int bands, Col front, Col back) {
    Mesh m;
    const double a = depth / (r * r);
    auto at = [&](int band, int side, double dz) {
        const double rr = r * band / bands;
        const double ang = 2 * kPi * side / sides;
        return V3{rr * std::cos(ang), rr * std::sin(ang), a * rr * rr + dz};
    };
    for (int b = 0; b < bands; ++b)
        for (int s = 0; s < sides; ++s) {
            const V3 f00 = at(b, s, thick), f01 = at(b, s + 1, thick), f10 = at(b + 1, s, thick),
                     f11 = at(b + 1, s + 1, thick);
            m.quad(f00, f10, f11, f01, front, {0, 0, 1});  // the inner face of the bowl looks forward
            const V3 b00 = at(b, s, 0), b01 = at(b, s + 1, 0), b10 = at(b + 1, s, 0), b11 = at(b + 1, s + 1, 0);
            m.quad(b00, b10, b11, b01, back, {0, 0, -1});
        }
    for (int s = 0; s < sides; ++s) {
        const V3 f0 = at(bands, s, thick), f1 = at(bands, s + 1, thick), b0 = at(bands, s, 0), b1 = at(bands, s + 1, 0);
        const V3 out = (f0 + f1) * 0.5;
        m.quad(f0, f1, b1, b0, back, {out.x, out.y, 0});
    }
    return m;
}

// Colours used across models.
const Col kWhite{1, 1, 1};
const Col kBlack{0.05, 0.05, 0.06};
const Col kRed{0.86, 0.12, 0.10};
const Col kYellow{1.0, 0.85, 0.10};

// -------------------------------------------------------------------------------------------- aircraft

// Air-superiority fighter: chined body, diamond wings, twin canted tails, flat nozzles.
Mesh makeF22() {
    const Col body{0.47, 0.53, 0.60}, panel{0.40, 0.46, 0.53}, glass{0.45, 0.35, 0.12}, nozzle{0.22, 0.23, 0.25},
        inlet{0.08, 0.08, 0.09};
    Mesh m;
    addSolid(m,
             loft({point(1.10, -0.01, 6, body), chine(0.92, -0.01, 0.055, 0.040, 0.035, body),
                   chine(0.66, 0.0, 0.115, 0.085, 0.065, body), chine(0.36, 0.0, 0.20, 0.10, 0.085, body),
                   chine(0.05, 0.0, 0.29, 0.11, 0.09, body), chine(-0.55, 0.0, 0.30, 0.10, 0.09, body),
                   chine(-0.90, 0.0, 0.25, 0.085, 0.08, body), chine(-1.02, 0.0, 0.22, 0.075, 0.07, nozzle)}),
             {}, "f22 fuselage");
    addSolid(m,
             loft({point(0.84, 0.06, 8, glass), oval(0.72, 0.065, 0.050, 0.055, 0.01, 8, glass),
                   oval(0.52, 0.07, 0.068, 0.085, 0.01, 8, glass), oval(0.32, 0.075, 0.058, 0.06, 0.01, 8, glass),
                   point(0.16, 0.075, 8, glass)}),
             {}, "f22 canopy");
    // Caret intakes beside the cockpit, dark inlet faces forward.
    addMirrored(m,
                hexa({V3{0.17, -0.09, -0.15}, V3{0.31, -0.09, -0.15}, V3{0.31, -0.09, 0.30}, V3{0.17, -0.09, 0.40},
                      V3{0.17, 0.06, -0.15}, V3{0.29, 0.06, -0.15}, V3{0.29, 0.06, 0.30}, V3{0.17, 0.06, 0.40}},
                     panel),
                {}, "f22 intake");
    addMirrored(
        m,
        hexa({V3{0.185, -0.075, 0.30}, V3{0.295, -0.075, 0.30}, V3{0.295, -0.075, 0.315}, V3{0.185, -0.075, 0.395},
              V3{0.185, 0.045, 0.30}, V3{0.285, 0.045, 0.30}, V3{0.285, 0.045, 0.315}, V3{0.185, 0.045, 0.395}},
             inlet),
        {}, "f22 inlet");
    addMirrored(m, wing(0.20, 0.22, -0.62, 0.80, -0.30, -0.44, 0.045, 0.015, body), translate({0, -0.01, 0}),
                "f22 wing");
    addMirrored(m, wing(0.18, -0.58, -1.04, 0.60, -0.86, -0.99, 0.025, 0.012, body), translate({0, -0.01, 0}),
                "f22 stabiliser");
    addMirrored(m, wing(0.0, -0.40, -0.90, 0.44, -0.70, -0.84, 0.03, 0.012, body), finPlacement({0.21, 0.05, 0}, 27),
                "f22 fin");
    addMirrored(m, box({0.02, -0.06, -1.12}, {0.20, 0.05, -0.98}, nozzle), {}, "f22 nozzle");
    addMirrored(m, box({0.04, -0.04, -1.125}, {0.18, 0.03, -1.11}, kBlack), {}, "f22 exhaust");
    return m;
}

// Light twin-tail fighter: round body, dark radome, leading-edge root extensions, tip missiles.
Mesh makeF17() {
    const Col body{0.74, 0.76, 0.78}, radome{0.20, 0.21, 0.24}, glass{0.16, 0.20, 0.27}, nozzle{0.30, 0.30, 0.32},
        inlet{0.08, 0.08, 0.09};
    Mesh m;
    addSolid(m,
             loft({point(1.00, -0.01, 8, radome), oval(0.90, -0.01, 0.045, 0.045, 0.040, 8, radome),
                   oval(0.72, 0.0, 0.080, 0.075, 0.065, 8, body), oval(0.45, 0.0, 0.11, 0.10, 0.08, 8, body),
                   oval(0.15, 0.0, 0.19, 0.10, 0.09, 8, body), oval(-0.30, 0.0, 0.23, 0.09, 0.09, 8, body),
                   oval(-0.80, 0.0, 0.19, 0.08, 0.07, 8, body), oval(-0.92, 0.0, 0.16, 0.07, 0.06, 8, body)}),
             {}, "f17 fuselage");
    addSolid(m,
             loft({point(0.72, 0.05, 8, glass), oval(0.62, 0.055, 0.055, 0.07, 0.01, 8, glass),
                   oval(0.45, 0.06, 0.068, 0.095, 0.01, 8, glass), oval(0.28, 0.06, 0.055, 0.07, 0.01, 8, glass),
                   point(0.16, 0.06, 8, glass)}),
             {}, "f17 canopy");
    addMirrored(m, plate({{0.07, 0.64}, {0.30, 0.06}, {0.30, -0.06}, {0.07, -0.06}}, 0.02, body),
                translate({0, 0.01, 0}), "f17 lerx");
    addMirrored(m, wing(0.20, 0.08, -0.46, 0.74, -0.22, -0.36, 0.04, 0.015, body), translate({0, 0.0, 0}), "f17 wing");
    // Wingtip missiles make the span read from behind.
    addMirrored(m,
                loft({oval(-0.40, 0.0, 0.018, 0.018, 0.018, 6, kWhite, 0.76),
                      oval(-0.02, 0.0, 0.018, 0.018, 0.018, 6, kWhite, 0.76),
                      oval(-0.02, 0.0, 0.018, 0.018, 0.018, 6, kRed, 0.76), point(0.05, 0.0, 6, kRed, 0.76)}),
                {}, "f17 tip missile");
    addMirrored(m, wing(0.12, -0.62, -0.98, 0.46, -0.82, -0.92, 0.025, 0.012, body), translate({0, -0.01, 0}),
                "f17 stabiliser");
    addMirrored(m, wing(0.0, -0.28, -0.76, 0.40, -0.60, -0.73, 0.03, 0.012, body), finPlacement({0.13, 0.06, 0}, 20),
                "f17 fin");
    addMirrored(m, box({0.12, -0.12, -0.10}, {0.24, -0.02, 0.26}, body), {}, "f17 intake");
    addMirrored(m, box({0.13, -0.11, 0.26}, {0.23, -0.03, 0.27}, inlet), {}, "f17 inlet");
    addMirrored(m, rodZ({0.075, -0.01, -1.02}, -0.88, 0.055, 10, nozzle), {}, "f17 nozzle");
    addMirrored(m, rodZ({0.075, -0.01, -1.03}, -1.02, 0.04, 10, kBlack), {}, "f17 exhaust");
    return m;
}

// Forward-swept-wing fighter with canards; dark blue with white tips.
Mesh makeS37() {
    const Col body{0.12, 0.15, 0.26}, dark{0.07, 0.08, 0.11}, white{0.93, 0.94, 0.96}, glass{0.30, 0.38, 0.46};
    Mesh m;
    addSolid(m,
             loft({point(1.15, -0.01, 8, white), oval(1.04, -0.01, 0.04, 0.04, 0.035, 8, body),
                   oval(0.82, 0.0, 0.09, 0.08, 0.065, 8, body), oval(0.50, 0.0, 0.14, 0.10, 0.08, 8, body),
                   oval(0.20, 0.0, 0.24, 0.10, 0.09, 8, body), oval(-0.40, 0.0, 0.28, 0.09, 0.09, 8, body),
                   oval(-0.85, 0.0, 0.20, 0.08, 0.07, 8, body), oval(-1.00, 0.0, 0.10, 0.05, 0.05, 8, body),
                   oval(-1.15, 0.0, 0.045, 0.04, 0.04, 8, dark)}),
             {}, "s37 fuselage");
    addSolid(m,
             loft({point(0.82, 0.05, 8, glass), oval(0.72, 0.055, 0.050, 0.065, 0.01, 8, glass),
                   oval(0.56, 0.06, 0.065, 0.09, 0.01, 8, glass), oval(0.40, 0.06, 0.05, 0.06, 0.01, 8, glass),
                   point(0.28, 0.06, 8, glass)}),
             {}, "s37 canopy");
    addMirrored(m,
                loft({oval(0.25, -0.04, 0.085, 0.08, 0.08, 10, body), oval(-0.90, -0.04, 0.085, 0.08, 0.08, 10, body),
                      oval(-1.05, -0.04, 0.075, 0.07, 0.07, 10, dark)},
                     false),
                translate({0.15, 0, 0}), "s37 nacelle");
    auto canardLE = [](double x) { return 0.64 - (x - 0.10) / 0.30 * 0.18; };
    auto canardTE = [](double x) { return 0.40 - (x - 0.10) / 0.30 * 0.03; };
    addMirrored(m, wing(0.10, canardLE(0.10), canardTE(0.10), 0.34, canardLE(0.34), canardTE(0.34), 0.02, 0.012, body),
                translate({0, 0.02, 0}), "s37 canard");
    addMirrored(m, wing(0.34, canardLE(0.34), canardTE(0.34), 0.42, canardLE(0.42), canardTE(0.42), 0.012, 0.01, white),
                translate({0, 0.02, 0}), "s37 canard tip");
    // Forward sweep: the tip sits well ahead of the root, the white tip band shows it from behind.
    const double tipX = 0.78, bandX = 0.68;
    auto le = [](double x) { return -0.02 + (x - 0.22) / 0.56 * 0.20; };
    auto te = [](double x) { return -0.72 + (x - 0.22) / 0.56 * 0.76; };
    addMirrored(m, wing(0.22, le(0.22), te(0.22), bandX, le(bandX), te(bandX), 0.045, 0.02, body),
                translate({0, -0.01, 0}), "s37 wing");
    addMirrored(m, wing(bandX, le(bandX), te(bandX), tipX, le(tipX), te(tipX), 0.02, 0.014, white),
                translate({0, -0.01, 0}), "s37 wing tip");
    addMirrored(m, wing(0.14, -0.80, -1.08, 0.42, -0.98, -1.06, 0.022, 0.01, body), translate({0, -0.03, 0}),
                "s37 stabiliser");
    auto finLE = [](double h) { return -0.45 - h / 0.32 * 0.25; };
    auto finTE = [](double h) { return -0.88 + h / 0.32 * 0.04; };
    addMirrored(m, wing(0.0, finLE(0), finTE(0), 0.32, finLE(0.32), finTE(0.32), 0.03, 0.014, body),
                finPlacement({0.17, 0.05, 0}, 12), "s37 fin");
    addMirrored(m, wing(0.32, finLE(0.32), finTE(0.32), 0.40, finLE(0.40), finTE(0.40), 0.014, 0.01, white),
                finPlacement({0.17, 0.05, 0}, 12), "s37 fin tip");
    return m;
}

// Faceted stealth attack jet: one flat-shaded polyhedron with a saw-tooth trailing edge and a V tail.
Mesh makeF117() {
    const Col black{0.10, 0.10, 0.12}, facet{0.17, 0.17, 0.19}, glass{0.26, 0.29, 0.33}, slot{0.30, 0.27, 0.24};
    // Right half of the planform (x, z) with top and belly heights; the centre line is x = 0.
    struct P {
        double x, z, top, bot;
    };
    const P nose{0, 1.00, 0, 0}, tip{0.66, -0.60, 0, 0}, notch{0.36, -0.44, 0, 0}, exhaust{0.22, -0.82, 0.05, -0.01},
        tail{0, -0.72, 0.06, -0.01}, canopy{0, 0.15, 0.19, -0.07}, spine{0, -0.45, 0.15, -0.06},
        shoulder{0.26, -0.30, 0.09, -0.05};
    const std::array<std::array<P, 3>, 7> cover = {{{nose, tip, canopy},
                                                    {canopy, tip, shoulder},
                                                    {tip, notch, shoulder},
                                                    {canopy, shoulder, spine},
                                                    {shoulder, notch, exhaust},
                                                    {shoulder, exhaust, spine},
                                                    {spine, exhaust, tail}}};
    Mesh half;
    int k = 0;
    for (const auto& t : cover) {
        const Col c = (k++ % 2) ? facet : black;  // alternate shades so the facets read at a distance
        half.tri({t[0].x, t[0].top, t[0].z}, {t[1].x, t[1].top, t[1].z}, {t[2].x, t[2].top, t[2].z}, c, {0, 1, 0});
        half.tri({t[0].x, t[0].bot, t[0].z}, {t[1].x, t[1].bot, t[1].z}, {t[2].x, t[2].bot, t[2].z}, black, {0, -1, 0});
    }
    // Side walls where top and belly part: the exhaust lip along the trailing edge.
    const std::array<P, 5> rim = {nose, tip, notch, exhaust, tail};
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        const P a = rim[i], b = rim[i + 1];
        const V3 out{-(b.z - a.z), 0, b.x - a.x};  // the outline runs clockwise seen from above
        half.quad({a.x, a.top, a.z}, {b.x, b.top, b.z}, {b.x, b.bot, b.z}, {a.x, a.bot, a.z}, slot, out);
    }
    Mesh body;
    body.append(half);
    body.append(half, kMirrorX);
    Mesh m;
    addSolid(m, body, {}, "f117 body");
    addSolid(m,
             loft({point(0.48, 0.115, 6, glass), chine(0.34, 0.125, 0.055, 0.05, 0.02, glass),
                   chine(0.14, 0.15, 0.07, 0.05, 0.02, glass), point(0.02, 0.17, 6, glass)}),
             {}, "f117 canopy");
    addMirrored(m, wing(0.0, -0.50, -0.80, 0.34, -0.76, -0.94, 0.025, 0.012, facet), finPlacement({0.10, 0.08, 0}, 42),
                "f117 tail");
    return m;
}

// Attack helicopter without its main rotor: tandem cockpit, stub wings with pods, skids, tail boom.
Mesh makeHelicopter() {
    const Col olive{0.36, 0.42, 0.23}, oliveDark{0.26, 0.31, 0.17}, glass{0.14, 0.19, 0.25}, grey{0.20, 0.20, 0.21};
    Mesh m;
    addSolid(m,
             loft({point(0.99, -0.06, 8, grey), oval(0.93, -0.06, 0.07, 0.07, 0.07, 8, grey),
                   oval(0.82, -0.04, 0.11, 0.12, 0.10, 8, olive), oval(0.55, 0.0, 0.15, 0.18, 0.14, 8, olive),
                   oval(0.20, 0.02, 0.19, 0.24, 0.17, 8, olive), oval(-0.15, 0.04, 0.18, 0.22, 0.15, 8, olive),
                   oval(-0.40, 0.08, 0.10, 0.12, 0.08, 8, olive), oval(-0.60, 0.10, 0.07, 0.07, 0.06, 8, olive),
                   oval(-1.05, 0.13, 0.045, 0.05, 0.04, 8, olive), oval(-1.15, 0.14, 0.035, 0.04, 0.03, 8, oliveDark)}),
             {}, "helicopter body");
    addSolid(m,
             loft({point(0.82, 0.06, 8, glass), oval(0.76, 0.07, 0.08, 0.07, 0.02, 8, glass),
                   oval(0.62, 0.08, 0.10, 0.12, 0.02, 8, glass), point(0.50, 0.10, 8, glass)}),
             {}, "helicopter gunner canopy");
    addSolid(m,
             loft({point(0.54, 0.14, 8, glass), oval(0.46, 0.15, 0.09, 0.09, 0.02, 8, glass),
                   oval(0.30, 0.16, 0.11, 0.14, 0.02, 8, glass), point(0.16, 0.18, 8, glass)}),
             {}, "helicopter pilot canopy");
    addMirrored(
        m,
        loft({oval(0.14, 0.20, 0.07, 0.07, 0.07, 8, oliveDark), oval(-0.30, 0.20, 0.07, 0.07, 0.07, 8, oliveDark),
              oval(-0.38, 0.20, 0.05, 0.05, 0.05, 8, kBlack)}),
        translate({0.14, 0, 0}), "helicopter engine");
    addSolid(m, cylinderY(0, 0.02, 0.24, 0.42, 0.035, 8, grey), {}, "helicopter mast");
    addSolid(m, boxAt({0, 0.40, 0.02}, {0.10, 0.05, 0.10}, grey), {}, "helicopter hub");
    addMirrored(m, plate({{0.15, 0.06}, {0.48, 0.02}, {0.48, -0.12}, {0.15, -0.16}}, 0.03, oliveDark),
                translate({0, -0.02, 0}), "helicopter stub wing");
    addMirrored(
        m,
        loft({oval(-0.16, -0.09, 0.045, 0.045, 0.045, 8, oliveDark),
              oval(0.10, -0.09, 0.045, 0.045, 0.045, 8, oliveDark), oval(0.14, -0.09, 0.035, 0.035, 0.035, 8, kBlack)}),
        translate({0.38, 0, 0}), "helicopter pod");
    addSolid(m, beam({0, -0.16, 0.86}, {0, -0.18, 1.06}, 0.025, 0.025, grey), {}, "helicopter gun");
    // Skids with their struts.
    addMirrored(m, beam({0.25, -0.38, -0.36}, {0.25, -0.38, 0.55}, 0.035, 0.03, grey), {}, "helicopter skid");
    addMirrored(m, beam({0.25, -0.38, 0.55}, {0.25, -0.32, 0.68}, 0.035, 0.03, grey), {}, "helicopter skid tip");
    addMirrored(m, beam({0.25, -0.38, 0.36}, {0.11, -0.12, 0.36}, 0.03, 0.03, grey), {}, "helicopter strut");
    addMirrored(m, beam({0.25, -0.38, -0.20}, {0.11, -0.10, -0.20}, 0.03, 0.03, grey), {}, "helicopter strut");
    // Tail: fin, stabiliser and the small rotor on the left of the fin.
    addSolid(m, wing(0.0, -0.96, -1.16, 0.36, -1.10, -1.24, 0.03, 0.015, olive), finPlacement({0, 0.12, 0}, 0),
             "helicopter fin");
    addSolid(m, plate({{-0.20, -0.95}, {0.20, -0.95}, {0.20, -1.04}, {-0.20, -1.04}}, 0.02, olive),
             translate({0, 0.13, 0}), "helicopter stabiliser");
    const V3 hub{-0.035, 0.38, -1.13};
    addSolid(m, beam(hub + V3{0, -0.15, 0}, hub + V3{0, 0.15, 0}, 0.035, 0.01, grey, {1, 0, 0}), {},
             "helicopter tail blade");
    addSolid(m, beam(hub + V3{0, 0, -0.15}, hub + V3{0, 0, 0.15}, 0.035, 0.01, grey, {1, 0, 0}), {},
             "helicopter tail blade");
    return m;
}

// Main rotor: two crossed blades with yellow tips, spun about y by the game.
Mesh makeRotor() {
    const Col blade{0.16, 0.16, 0.17};
    Mesh m;
    for (int arm = 0; arm < 4; ++arm) {
        const Xf turn = rotY(90.0 * arm);
        addSolid(m, beam({0.06, 0, 0}, {1.08, 0, 0}, 0.11, 0.02, blade), turn, "rotor blade");
        addSolid(m, beam({1.08, 0, 0}, {1.20, 0, 0}, 0.11, 0.02, kYellow), turn, "rotor tip");
    }
    addSolid(m, cylinderY(0, 0, -0.04, 0.04, 0.09, 8, blade), {}, "rotor hub");
    return m;
}

// ------------------------------------------------------------------------------------- ground objects

// Communication tower: tapered lattice mast in red and white bands, two dishes, hut at the foot.
Mesh makeTower() {
    const Col hut{0.62, 0.62, 0.60}, concrete{0.55, 0.55, 0.53}, dishCol{0.90, 0.90, 0.88};
    const double topY = 12.8, baseHalf = 0.9, topHalf = 0.24;
    const int segments = 8;
    auto half = [&](double y) { return lerp(baseHalf, topHalf, y / topY); };
    auto corner = [&](int c, double y) {
        const double h = half(y);
        const double sx = (c == 0 || c == 3) ? -1 : 1, sz = (c < 2) ? -1 : 1;
        return V3{sx * h, y, sz * h};
    };
    Mesh m;
    for (int c = 0; c < 4; ++c) addSolid(m, boxAt(corner(c, 0.1), {0.35, 0.2, 0.35}, concrete), {}, "tower footing");
    for (int s = 0; s < segments; ++s) {
        const double y0 = topY * s / segments, y1 = topY * (s + 1) / segments;
        const Col band = (s % 2 == 0) ? kRed : kWhite;
        const double from = std::max(y0, 0.12);  // the lowest bars start inside the footings, not below ground
        for (int c = 0; c < 4; ++c) {
            const int d = (c + 1) % 4;
            addSolid(m, beam(corner(c, from), corner(c, y1), 0.13, 0.13, band, {0, 0, 1}), {}, "tower leg");
            addSolid(m, beam(corner(c, y1), corner(d, y1), 0.07, 0.07, band), {}, "tower rung");
            // X bracing on every face.
            addSolid(m, beam(corner(c, from), corner(d, y1), 0.05, 0.05, band), {}, "tower brace");
            addSolid(m, beam(corner(d, from), corner(c, y1), 0.05, 0.05, band), {}, "tower brace");
        }
    }
    addSolid(m, box({-0.42, topY, -0.42}, {0.42, topY + 0.15, 0.42}, kWhite), {}, "tower deck");
    addSolid(m, cylinderY(0, 0, topY + 0.15, 13.85, 0.05, 6, kWhite), {}, "tower aerial");
    addSolid(m, boxAt({0, 13.93, 0}, {0.16, 0.16, 0.16}, kRed), {}, "tower beacon");
    // Dishes: a large one looking +z, a smaller one looking +x.
    const double bigY = 10.0, smallY = 7.0;
    addSolid(m, dish(0.75, 0.22, 0.05, 16, 3, dishCol, hut), translate({0, bigY, half(bigY) + 0.35}), "tower dish");
    addSolid(m, beam({0, bigY, half(bigY) - 0.05}, {0, bigY, half(bigY) + 0.38}, 0.08, 0.08, hut), {},
             "tower dish arm");
    addSolid(m, dish(0.5, 0.15, 0.04, 14, 2, dishCol, hut), translate({half(smallY) + 0.3, smallY, 0}) * rotY(90),
             "tower dish");
    addSolid(m, beam({half(smallY) - 0.05, smallY, 0}, {half(smallY) + 0.33, smallY, 0}, 0.07, 0.07, hut), {},
             "tower dish arm");
    addSolid(m, box({1.25, 0, -0.7}, {2.45, 1.1, 0.7}, hut), {}, "tower hut");
    addSolid(m, box({1.18, 1.1, -0.78}, {2.52, 1.2, 0.78}, concrete), {}, "tower hut roof");
    addSolid(m, box({2.45, 0, -0.25}, {2.47, 0.85, 0.25}, {0.30, 0.32, 0.34}), {}, "tower hut door");
    return m;
}

// Air-defence site base: sandbag ring around a concrete pad and the pedestal that carries the head.
Mesh makeSiteBase() {
    const Col khaki{0.64, 0.58, 0.40}, khakiDark{0.52, 0.47, 0.31}, concrete{0.56, 0.55, 0.50}, steel{0.30, 0.31, 0.30};
    Mesh m;
    addSolid(m, cylinderY(0, 0, 0, 0.12, 1.25, 12, concrete), {}, "site pad");
    // Two courses of sandbags, the upper one offset by half a bag, with a gap for the entrance at -z.
    const int bags = 16;
    const double radius = 1.34;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < bags; ++i) {
            const double ang = 360.0 * (i + 0.5 * layer) / bags;
            if (std::abs(ang - 180) < 20) continue;
            const Col c = ((i + layer) % 2) ? khaki : khakiDark;
            const double y = 0.13 + 0.20 * layer;
            addSolid(m, boxAt({0, y, radius}, {0.50, 0.20, 0.32}, c), rotY(ang), "site sandbag");
        }
    addSolid(m, cylinderY(0, 0, 0.12, 0.55, 0.42, 10, khakiDark), {}, "site pedestal");
    addSolid(m, cylinderY(0, 0, 0.55, 0.64, 0.50, 12, steel), {}, "site ring");
    addSolid(m, box({0.55, 0.12, 0.55}, {0.95, 0.42, 0.85}, khakiDark), {}, "site ammo crate");
    addSolid(m, box({-0.95, 0.12, 0.45}, {-0.60, 0.34, 0.90}, khakiDark), {}, "site ammo crate");
    return m;
}

// Launcher head: turntable, cradle and four tubes pointing +z with red noses showing.
Mesh makeSiteHead() {
    const Col olive{0.44, 0.45, 0.30}, oliveDark{0.33, 0.34, 0.22}, tubeEnd{0.12, 0.12, 0.12}, radar{0.70, 0.72, 0.70};
    Mesh m;
    addSolid(m, cylinderY(0, 0, -0.42, -0.30, 0.48, 12, oliveDark), {}, "head turntable");
    addMirrored(m, box({0.30, -0.30, -0.25}, {0.38, 0.18, 0.25}, olive), {}, "head arm");
    addSolid(m, box({-0.30, -0.18, -0.55}, {0.30, 0.25, 0.55}, olive), {}, "head cradle");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const V3 c{col ? 0.16 : -0.16, 0.08 + (row ? 0.145 : -0.145), -0.78};
            addSolid(m, rodZ(c, 0.74, 0.12, 10, olive), {}, "head tube");
            addSolid(m, rodZ({c.x, c.y, 0.74}, 0.76, 0.10, 10, tubeEnd), {}, "head tube mouth");
            addSolid(m, loft({oval(0.76, c.y, 0.07, 0.07, 0.07, 8, kRed, c.x), point(0.82, c.y, 8, kRed, c.x)}), {},
                     "head missile nose");
        }
    addSolid(m, beam({0, 0.25, -0.50}, {0, 0.44, -0.60}, 0.05, 0.05, oliveDark, {0, 0, 1}), {}, "head radar post");
    addSolid(m, boxAt({0, 0, 0}, {0.46, 0.26, 0.04}, radar), translate({0, 0.46, -0.62}) * rotX(-20), "head radar");
    return m;
}

// Open hangar for the menu: apron slab with parking marks, an arched bay whose back wall closes +z.
Mesh makeHangar() {
    const Col slab{0.58, 0.58, 0.56}, wall{0.52, 0.53, 0.55}, roof{0.36, 0.39, 0.43}, rib{0.26, 0.27, 0.30},
        hazard{0.12, 0.12, 0.12};
    Mesh m;
    addSolid(m, box({-20, 0, -15}, {20, 0.2, 15}, slab), {}, "hangar slab");
    const double mark = 0.215;
    auto line = [&](double x0, double z0, double x1, double z1, Col c) {
        addSolid(m, box({x0, 0.2, z0}, {x1, mark, z1}, c), {}, "hangar marking");
    };
    // Border and three parking spots, one per displayed jet.
    line(-19.6, -14.6, 19.6, -14.3, kYellow);
    line(-19.6, -14.3, -19.3, 14.0, kYellow);
    line(19.3, -14.3, 19.6, 14.0, kYellow);
    for (int i = -1; i <= 1; ++i) {
        const double x = 12.0 * i;
        line(x - 0.15, -14.3, x + 0.15, 2.0, kYellow);
        line(x - 2.0, 2.0, x + 2.0, 2.35, kYellow);
        line(x - 3.5, -4.0, x - 3.25, 4.0, kYellow);
        line(x + 3.25, -4.0, x + 3.5, 4.0, kYellow);
    }
    for (int i = 0; i < 20; ++i) line(-19.0 + 1.9 * i, 13.2, -18.05 + 1.9 * i, 13.8, (i % 2) ? hazard : kYellow);
    // Back wall: rectangle with an elliptical arch on top, 0.5 thick at z = 14.5..15.
    const int arcSteps = 16;
    std::vector<V2> outline = {{-20, 0}, {20, 0}};
    for (int i = 0; i <= arcSteps; ++i) {
        const double t = kPi * i / arcSteps;
        outline.push_back({20 * std::cos(t), 5 + 9 * std::sin(t)});  // from (20, 5) over to (-20, 5)
    }
    addSolid(m, plate(outline, 0.5, wall), translate({0, 0, 14.75}) * rotX(-90), "hangar wall");
    // Arched roof from the wall forward to the open front at z = 6, and its side walls.
    for (int i = 0; i < arcSteps; ++i) {
        const double t0 = kPi * i / arcSteps, t1 = kPi * (i + 1) / arcSteps;
        auto in = [&](double t, double z) { return V3{19.7 * std::cos(t), 5 + 8.7 * std::sin(t), z}; };
        auto out = [&](double t, double z) { return V3{20.0 * std::cos(t), 5 + 9.0 * std::sin(t), z}; };
        addSolid(m,
                 hexa({in(t0, 6.6), in(t1, 6.6), in(t1, 14.5), in(t0, 14.5), out(t0, 6.6), out(t1, 6.6), out(t1, 14.5),
                       out(t0, 14.5)},
                      roof),
                 {}, "hangar roof");
        auto ribIn = [&](double t) { return V3{19.5 * std::cos(t), 5 + 8.5 * std::sin(t), 0}; };
        auto ribOut = [&](double t) { return V3{20.2 * std::cos(t), 5 + 9.2 * std::sin(t), 0}; };
        const V3 front{0, 0, 6.0}, back{0, 0, 6.6};
        addSolid(m,
                 hexa({ribIn(t0) + front, ribIn(t1) + front, ribIn(t1) + back, ribIn(t0) + back, ribOut(t0) + front,
                       ribOut(t1) + front, ribOut(t1) + back, ribOut(t0) + back},
                      rib),
                 {}, "hangar front rib");
    }
    addMirrored(m, box({19.7, 0.2, 6.0}, {20.2, 5.0, 14.5}, wall), {}, "hangar side wall");
    return m;
}

// Runway strip along z with edge lines, centre dashes, thresholds and touchdown marks.
Mesh makeRunway() {
    const Col asphalt{0.20, 0.20, 0.22}, paint{0.92, 0.92, 0.90};
    Mesh m;
    addSolid(m, box({-5, 0, -100}, {5, 0.05, 100}, asphalt), {}, "runway strip");
    auto mark = [&](double x0, double z0, double x1, double z1) {
        addSolid(m, box({x0, 0.05, z0}, {x1, 0.07, z1}, paint), {}, "runway marking");
    };
    mark(-4.75, -99, -4.6, 99);
    mark(4.6, -99, 4.75, 99);
    for (double z = -80; z < 80; z += 8) mark(-0.12, z, 0.12, z + 4);
    for (int end = -1; end <= 1; end += 2)
        for (int i = 0; i < 8; ++i) {
            const double x = -3.9 + i * (7.8 / 7.0) - 0.2;
            if (end < 0)
                mark(x, -98, x + 0.4, -92);
            else
                mark(x, 92, x + 0.4, 98);
        }
    for (int end = -1; end <= 1; end += 2)
        for (int side = -1; side <= 1; side += 2) {
            const double z = end * 72.0;
            mark(side * 1.2 - 0.6, z - 3, side * 1.2 + 0.6, z + 3);
        }
    return m;
}

// ------------------------------------------------------------------------------ pickups and effects

// Armour pickup: green crate with white edges and crosses, a white double cross standing on top.
Mesh makePickupArmor() {
    const Col green{0.15, 0.88, 0.28};
    Mesh m;
    addSolid(m, box({-0.5, -0.8, -0.5}, {0.5, 0.2, 0.5}, green), {}, "armour crate");
    // White edges, half outside the crate so they never fight its faces.
    const double e = 0.08;
    for (int a = -1; a <= 1; a += 2)
        for (int b = -1; b <= 1; b += 2) {
            addSolid(m, boxAt({0.5 * a, -0.3, 0.5 * b}, {e, 1.0 + e, e}, kWhite), {}, "armour edge");
            addSolid(m, boxAt({0, -0.8 + (a > 0 ? 1.0 : 0.0), 0.5 * b}, {1.0 + e, e, e}, kWhite), {}, "armour edge");
            addSolid(m, boxAt({0.5 * b, -0.8 + (a > 0 ? 1.0 : 0.0), 0}, {e, e, 1.0 + e}, kWhite), {}, "armour edge");
        }
    for (int side = 0; side < 4; ++side) {
        const Xf turn = rotY(90.0 * side);
        addSolid(m, box({-0.09, -0.57, 0.5}, {0.09, -0.03, 0.53}, kWhite), turn, "armour side cross");
        addSolid(m, box({-0.27, -0.39, 0.5}, {0.27, -0.21, 0.53}, kWhite), turn, "armour side cross");
    }
    for (int turn = 0; turn < 2; ++turn) {
        const Xf t = rotY(90.0 * turn);
        addSolid(m, box({-0.11, 0.2, -0.07}, {0.11, 0.8, 0.07}, kWhite), t, "armour cross");
        addSolid(m, box({-0.32, 0.39, -0.07}, {0.32, 0.61, 0.07}, kWhite), t, "armour cross");
    }
    return m;
}

// Missile pickup: orange crate with yellow bands, a yellow missile in a cradle on top.
Mesh makePickupMissile() {
    const Col orange{1.0, 0.50, 0.05}, yellow{1.0, 0.86, 0.12}, tip{0.95, 0.25, 0.05}, cradle{0.35, 0.22, 0.08};
    Mesh m;
    addSolid(m, box({-0.55, -0.8, -0.55}, {0.55, 0.2, 0.55}, orange), {}, "missile crate");
    for (double y : {-0.62, -0.02})
        addSolid(m, box({-0.57, y, -0.57}, {0.57, y + 0.12, 0.57}, yellow), {}, "missile crate band");
    for (double z : {-0.3, 0.3})
        addSolid(m, box({-0.22, 0.2, z - 0.07}, {0.22, 0.42, z + 0.07}, cradle), {}, "missile cradle");
    const double y = 0.52, r = 0.13;
    addSolid(m,
             loft({oval(-0.70, y, 0.10, 0.10, 0.10, 10, cradle), oval(-0.62, y, r, r, r, 10, yellow),
                   oval(0.40, y, r, r, r, 10, tip), oval(0.56, y, 0.08, 0.08, 0.08, 10, tip), point(0.72, y, 10, tip)}),
             {}, "missile body");
    for (int i = 0; i < 4; ++i) {
        const Xf place = translate({0, y, 0}) * rotZ(45 + 90.0 * i) * translate({r - 0.01, 0, 0});
        addSolid(m, wing(0, -0.32, -0.62, 0.20, -0.50, -0.64, 0.03, 0.02, orange), place, "missile fin");
    }
    return m;
}

// Tracer: slim double cone along z, brighter at the head.
Mesh makeTracer(Col head, Col tail) {
    Mesh m;
    addSolid(m,
             loft({point(-0.25, 0, 4, tail), oval(-0.15, 0, 0.022, 0.022, 0.022, 4, tail),
                   oval(0.12, 0, 0.03, 0.03, 0.03, 4, head), point(0.25, 0, 4, head)},
                  true),
             {}, "tracer");
    return m;
}

// Missile in flight: white body, red nose, cruciform fins and canards, dark nozzle.
Mesh makeMissile() {
    const Col body{0.95, 0.95, 0.95}, fin{0.82, 0.83, 0.85}, nozzle{0.18, 0.18, 0.19};
    Mesh m;
    addSolid(m,
             loft({oval(-0.40, 0, 0.035, 0.035, 0.035, 8, nozzle), oval(-0.37, 0, 0.045, 0.045, 0.045, 8, body),
                   oval(0.26, 0, 0.045, 0.045, 0.045, 8, kRed), oval(0.33, 0, 0.03, 0.03, 0.03, 8, kRed),
                   point(0.40, 0, 8, kRed)}),
             {}, "missile body");
    for (int i = 0; i < 4; ++i) {
        const Xf around = rotZ(90.0 * i) * translate({0.04, 0, 0});
        addSolid(m, wing(0, -0.20, -0.38, 0.09, -0.32, -0.39, 0.012, 0.008, fin), around, "missile fin");
        addSolid(m, wing(0, 0.20, 0.12, 0.04, 0.17, 0.13, 0.01, 0.008, fin), around, "missile canard");
    }
    return m;
}

Mesh makeExplosion() {
    const Col a{1.0, 0.55, 0.08}, b{1.0, 0.85, 0.22}, c{1.0, 0.35, 0.05};
    Mesh m;
    addSolid(m,
             icosphere(1, 1.0,
                       [&](V3, int i) {
                           const double h = hash01(i, 7, 11);
                           return h < 0.4 ? a : (h < 0.8 ? b : c);
                       }),
             {}, "explosion");
    return m;
}

Mesh makeSmoke() {
    Mesh m;
    addSolid(m,
             icosphere(1, 1.0,
                       [](V3, int i) {
                           const double g = 0.46 + 0.18 * hash01(i, 3, 5);
                           return Col{g, g, g * 1.02};
                       }),
             {}, "smoke");
    return m;
}

// Afterburner flame: cone from the nozzle at z = 0 back to a point at -length.
Mesh makeFlame(double length, double radius, double phaseDeg) {
    const Col core{1.0, 0.96, 0.70}, mid{1.0, 0.72, 0.18}, end{1.0, 0.30, 0.05};
    Ring base = oval(0, 0, radius, radius, radius, 10, core);
    Ring bulge = oval(-0.25 * length, 0, radius * 1.08, radius * 1.08, radius * 1.08, 10, mid);
    Mesh cone = loft({base, bulge, point(-length, 0, 10, end)}, true);
    Mesh m;
    addSolid(m, cone, rotZ(phaseDeg), "flame");
    return m;
}

// ------------------------------------------------------------------------------- cockpit and gauges

// Targeting reticle: four corner brackets of a 1 x 1 square in the x-y plane, both sides drawn.
Mesh makeReticle() {
    Mesh m;
    const double arm = 0.30, w = 0.06;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2) {
            auto rect = [&](double x0, double y0, double x1, double y1) {
                m.twoSidedQuad({x0 * sx, y0 * sy, 0}, {x1 * sx, y0 * sy, 0}, {x1 * sx, y1 * sy, 0},
                               {x0 * sx, y1 * sy, 0}, kWhite);
            };
            rect(0.5 - arm, 0.5 - w, 0.5, 0.5);
            rect(0.5 - w, 0.5 - arm, 0.5, 0.5 - w);
        }
    return m;
}

// HUD threat cues, flat in the x-y plane and drawn from both sides (the HUD camera looks along +z).
// Arc: a band 0.12 deep at radius 0.88-1 from the origin, 40 degrees wide, centred on +y, so that an
// object at the screen's centre turned about z and scaled to a radius marks a direction.
Mesh makeHudArc() {
    Mesh m;
    const double inner = 0.88, outer = 1.0, half = 20 * kPi / 180;
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        const double a0 = -half + 2 * half * i / steps, a1 = -half + 2 * half * (i + 1) / steps;
        m.twoSidedQuad({inner * std::sin(a0), inner * std::cos(a0), 0}, {outer * std::sin(a0), outer * std::cos(a0), 0},
                       {outer * std::sin(a1), outer * std::cos(a1), 0}, {inner * std::sin(a1), inner * std::cos(a1), 0}, kWhite);
    }
    return m;
}

// Arrow: a chevron 1 wide and 1 high, pointing +y, centred at the origin.
Mesh makeHudArrow() {
    Mesh m;
    const V3 tip{0, 0.5, 0}, notch{0, -0.15, 0}, left{-0.5, -0.5, 0}, right{0.5, -0.5, 0};
    for (V3 facing : {V3{0, 0, 1}, V3{0, 0, -1}}) {
        m.tri(tip, left, notch, kWhite, facing);
        m.tri(tip, notch, right, kWhite, facing);
    }
    return m;
}

Mesh makeCube() {
    Mesh m;
    addSolid(m, box({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, kWhite), {}, "cube");
    return m;
}

Mesh makeQuad() {
    Mesh m;
    m.twoSidedQuad({-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}, kWhite);
    return m;
}

Mesh makeCylinder() {
    Mesh m;
    addSolid(m, cylinderY(0, 0, -0.5, 0.5, 0.5, 12, kWhite), {}, "cylinder");
    return m;
}

Mesh makeSphere() {
    Mesh m;
    addSolid(m, icosphere(2, 0.5, kWhite), {}, "sphere");
    return m;
}

// Cockpit dashboard seen from the pilot's eye at the origin: panel with three screens, glareshield,
// consoles and sills. The HUD frame and the canopy bows are the "canopy" mesh, so that the dashboard's
// own outline can be measured on the screen.
Mesh makeCockpit() {
    const Col frame{0.17, 0.18, 0.19}, darker{0.10, 0.10, 0.11}, bezel{0.24, 0.25, 0.26}, screen{0.05, 0.16, 0.10},
        glow{0.35, 0.95, 0.45};
    Mesh m;
    addSolid(m, box({-0.55, -0.56, 0.60}, {0.55, -0.14, 0.82}, frame), {}, "cockpit panel");
    addSolid(m, box({-0.58, -0.14, 0.54}, {0.58, -0.09, 0.84}, darker), {}, "cockpit glareshield");
    for (int i = -1; i <= 1; ++i) {
        const double cx = 0.32 * i, cy = (i == 0) ? -0.31 : -0.28;
        addSolid(m, boxAt({cx, cy, 0.595}, {0.27, 0.23, 0.01}, bezel), {}, "cockpit bezel");
        addSolid(m, boxAt({cx, cy, 0.585}, {0.21, 0.17, 0.01}, screen), {}, "cockpit screen");
        // A few bright symbols so the screens read as lit displays.
        addSolid(m, boxAt({cx, cy, 0.5785}, {0.15, 0.006, 0.003}, glow), {}, "cockpit symbol");
        addSolid(m, boxAt({cx, cy + 0.05, 0.5785}, {0.006, 0.05, 0.003}, glow), {}, "cockpit symbol");
        addSolid(m, boxAt({cx - 0.06 * i, cy - 0.045, 0.5785}, {0.04, 0.025, 0.003}, glow), {}, "cockpit symbol");
    }
    addMirrored(m, box({0.42, -0.66, -0.45}, {0.62, -0.30, 0.58}, frame), {}, "cockpit console");
    addMirrored(m, beam({0.62, -0.22, 0.76}, {0.62, -0.22, -0.70}, 0.05, 0.05, frame), {}, "cockpit sill");
    return m;
}

// The cockpit's HUD frame and canopy bows, in the dashboard's frame (the eye at the origin).
Mesh makeCanopy() {
    const Col frame{0.17, 0.18, 0.19}, darker{0.10, 0.10, 0.11};
    Mesh m;
    addMirrored(m, beam({0.12, -0.09, 0.56}, {0.12, 0.10, 0.53}, 0.015, 0.015, darker), {}, "cockpit hud post");
    addSolid(m, beam({-0.12, 0.10, 0.53}, {0.12, 0.10, 0.53}, 0.015, 0.015, darker), {}, "cockpit hud bar");
    // Windscreen bow and a rear bow, each an arc of bars.
    auto bow = [&](double z0, double zTop, double spread, double lift) {
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            auto at = [&](int k) {
                const double t = kPi * k / steps;
                return V3{spread * std::cos(t), -0.12 + lift * std::sin(t), lerp(z0, zTop, std::sin(t))};
            };
            addSolid(m, beam(at(i), at(i + 1), 0.045, 0.045, frame, {0, 0, 1}), {}, "cockpit bow");
        }
    };
    bow(0.74, 0.30, 0.60, 0.62);
    bow(-0.45, -0.40, 0.62, 0.70);
    return m;
}

// Altimeter tape: 0.3 x 10 dark strip centred at the origin, white ticks every 0.25 (long every 1),
// drawn on both faces.
Mesh makeAltimeterScale() {
    const Col back{0.08, 0.09, 0.10};
    Mesh m;
    m.twoSidedQuad({-0.15, -5, 0}, {0.15, -5, 0}, {0.15, 5, 0}, {-0.15, 5, 0}, back);
    for (int i = -20; i <= 20; ++i) {
        const double y = 0.25 * i;
        const bool major = (i % 4) == 0;
        const double half = major ? 0.11 : 0.05, h = major ? 0.025 : 0.012;
        const double y0 = std::max(-5.0, y - h), y1 = std::min(5.0, y + h);
        for (double side : {-1.0, 1.0}) {
            const double z = 0.004 * side;
            m.oneSidedQuad({-half, y0, z}, {half, y0, z}, {half, y1, z}, {-half, y1, z}, kWhite, {0, 0, side});
        }
    }
    return m;
}

// Attitude indicator: ring with bank marks, horizon bar and a wings marker, drawn on both faces.
Mesh makeAttitude() {
    const Col marker{1.0, 0.70, 0.10};
    Mesh m;
    const int steps = 32;
    for (int i = 0; i < steps; ++i) {
        const double a0 = 2 * kPi * i / steps, a1 = 2 * kPi * (i + 1) / steps;
        m.twoSidedQuad({0.44 * std::cos(a0), 0.44 * std::sin(a0), 0}, {0.5 * std::cos(a0), 0.5 * std::sin(a0), 0},
                       {0.5 * std::cos(a1), 0.5 * std::sin(a1), 0}, {0.44 * std::cos(a1), 0.44 * std::sin(a1), 0},
                       kWhite);
    }
    for (double deg : {30.0, 60.0, 90.0, 120.0, 150.0}) {
        const double a = deg * kPi / 180, da = (deg == 90.0 ? 0.05 : 0.025);
        const double r0 = deg == 90.0 ? 0.34 : 0.37;
        m.twoSidedQuad({r0 * std::cos(a - da), r0 * std::sin(a - da), 0},
                       {0.44 * std::cos(a - da), 0.44 * std::sin(a - da), 0},
                       {0.44 * std::cos(a + da), 0.44 * std::sin(a + da), 0},
                       {r0 * std::cos(a + da), r0 * std::sin(a + da), 0}, kWhite);
    }
    m.twoSidedQuad({-0.44, -0.006, 0}, {0.44, -0.006, 0}, {0.44, 0.006, 0}, {-0.44, 0.006, 0}, kWhite);
    for (double side : {-1.0, 1.0}) {
        const double z = 0.004 * side;
        auto rect = [&](double x0, double y0, double x1, double y1) {
            m.oneSidedQuad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, marker, {0, 0, side});
        };
        rect(-0.26, -0.015, -0.09, 0.015);
        rect(0.09, -0.015, 0.26, 0.015);
        rect(-0.02, -0.02, 0.02, 0.02);
        rect(-0.09, -0.07, -0.06, 0.015);
        rect(0.06, -0.07, 0.09, 0.015);
    }
    return m;
}

// ----------------------------------------------------------------------------------- terrain and water

constexpr int kTerrainCells = 96;
constexpr double kTerrainSize = 1200;
constexpr double kTerrainCell = kTerrainSize / kTerrainCells;

double valueNoise(double x, double z, uint32_t seed) {
    const double fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    double tx = x - fx, tz = z - fz;
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    const double a = hash01(ix, iz, seed), b = hash01(ix + 1, iz, seed), c = hash01(ix, iz + 1, seed),
                 d = hash01(ix + 1, iz + 1, seed);
    return lerp(lerp(a, b, tx), lerp(c, d, tx), tz);
}

double fbm(double x, double z, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, z, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5;
        x = x * 2.03 + 17.1;
        z = z * 2.03 - 9.7;
    }
    return sum / norm;
}

// Ridged noise: sharp crests where plain noise crosses its middle, for mountain ranges.
double ridged(double x, double z, int octaves, uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const double n = 1 - std::abs(2 * valueNoise(x, z, seed + static_cast<uint32_t>(o) * 131u) - 1);
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5;
        x = x * 2.1 + 5.3;
        z = z * 2.1 - 3.1;
    }
    return sum / norm;
}

// An elongated patch of ground: centre, half-width, height (or depth), length / width, heading.
struct Feature {
    double x, z, radius, height, stretch, angleDeg;
};

// Soft footprint 0..1 of a feature, its edge roughened by noise so it never reads as a circle.
double footprint(const Feature& f, double x, double z, uint32_t seed) {
    const double a = f.angleDeg * kPi / 180, c = std::cos(a), s = std::sin(a);
    const double dx = x - f.x, dz = z - f.z;
    const double u = (dx * c + dz * s) / (f.radius * f.stretch), v = (-dx * s + dz * c) / f.radius;
    const double d = std::sqrt(u * u + v * v) * (0.8 + 0.4 * fbm(x / 50, z / 50, 2, seed));
    if (d >= 1) return 0;
    const double k = 1 - d * d;
    return k * k;
}

// Massifs near the edges and two in mid-field, lakes in the low ground between them.
const std::array<Feature, 10> kMassifs = {{{500, 120, 130, 1.0, 1.8, 75},
                                           {60, 520, 120, 0.95, 2.2, 5},
                                           {-500, -60, 140, 1.0, 1.7, 100},
                                           {-380, 430, 100, 0.8, 1.5, 135},
                                           {420, -420, 120, 0.9, 1.6, 45},
                                           {-40, -520, 110, 0.85, 2.0, 170},
                                           {-430, -420, 90, 0.75, 1.4, 20},
                                           {400, 420, 90, 0.7, 1.5, 120},
                                           {250, 150, 65, 0.62, 1.6, 30},
                                           {-210, -250, 75, 0.68, 1.5, 140}}};
const std::array<Feature, 4> kLakes = {{{170, -200, 85, 24, 1.6, 20},
                                        {-250, 150, 90, 26, 1.5, 110},
                                        {290, 300, 70, 20, 1.4, 60},
                                        {-110, 330, 60, 18, 1.8, 160}}};

double terrainHeight(double x, double z) {
    double h = 2 + 13 * smoothstep(0.2, 0.8, fbm(x / 170, z / 170, 4, 1));  // rolling hills
    const double edge = std::max(std::abs(x), std::abs(z));
    double mask = smoothstep(400, 590, edge) * (0.45 + 0.55 * fbm(x / 130, z / 130, 2, 5));
    for (const Feature& f : kMassifs) mask = std::max(mask, f.height * footprint(f, x, z, 7));
    h += std::pow(mask, 1.4) * (28 + 95 * ridged(x / 120, z / 120, 4, 6));
    if (h > 75) h = 75 + (h - 75) * 0.45;  // crests round off into snow caps
    for (const Feature& f : kLakes) h -= f.height * footprint(f, x, z, 8);
    // The starting area around the origin stays a gentle plain.
    const double flat = 4.5 + 3 * (fbm(x / 40, z / 40, 2, 4) - 0.5);
    return lerp(flat, h, smoothstep(60, 140, std::hypot(x, z)));
}

Col terrainColour(double h, double slope, double variety) {
    const Col mud{0.45, 0.42, 0.32}, sand{0.80, 0.74, 0.52}, grassA{0.32, 0.55, 0.21}, grassB{0.46, 0.64, 0.27},
        forest{0.20, 0.40, 0.17}, brown{0.47, 0.38, 0.26}, rock{0.52, 0.51, 0.50}, snow{0.95, 0.96, 0.98};
    Col c = mix(mud, sand, smoothstep(-3, -0.5, h));
    c = mix(c, mix(grassA, grassB, smoothstep(0.3, 0.7, variety)), smoothstep(1.2, 2.8, h));
    c = mix(c, forest, smoothstep(0.55, 0.7, variety) * smoothstep(5, 8, h) + smoothstep(18, 30, h));
    c = mix(c, brown, smoothstep(32, 44, h));
    c = mix(c, rock, smoothstep(50, 62, h));
    c = mix(c, rock, 0.75 * smoothstep(0.7, 1.2, slope) * smoothstep(4, 14, h));
    c = mix(c, snow, smoothstep(72, 78, h) * (1 - 0.6 * smoothstep(1.0, 1.6, slope)));
    return c;
}

// Heights at every grid sample, rounded as written, row j = z index.
std::vector<double> terrainSamples() {
    const int n = kTerrainCells + 1;
    std::vector<double> hs(static_cast<size_t>(n * n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = -kTerrainSize / 2 + i * kTerrainCell, z = -kTerrainSize / 2 + j * kTerrainCell;
            hs[static_cast<size_t>(j * n + i)] = std::round(terrainHeight(x, z) * 1000) / 1000;
        }
    return hs;
}

// Ground grid with shared corners; every cell is split along its (i, j)-(i + 1, j + 1) diagonal.
Mesh makeTerrain() {
    const int n = kTerrainCells + 1;
    const std::vector<double> hs = terrainSamples();
    auto at = [&](int i, int j) {
        i = std::clamp(i, 0, n - 1);
        j = std::clamp(j, 0, n - 1);
        return hs[static_cast<size_t>(j * n + i)];
    };
    Mesh m;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = -kTerrainSize / 2 + i * kTerrainCell, z = -kTerrainSize / 2 + j * kTerrainCell;
            const double h = at(i, j);
            const double slope =
                std::hypot(at(i + 1, j) - at(i - 1, j), at(i, j + 1) - at(i, j - 1)) / (2 * kTerrainCell);
            m.vertex({x, h, z}, terrainColour(h, slope, fbm(x / 60, z / 60, 3, 9) + 0.08 * (hash01(i, j, 9) - 0.5)));
        }
    for (int j = 0; j < kTerrainCells; ++j)
        for (int i = 0; i < kTerrainCells; ++i) {
            const int a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            m.triIdx(a, d, b, {0, 1, 0});
            m.triIdx(a, c, d, {0, 1, 0});
        }
    return m;
}

// The flight's water: the same plane as `water`, only where it can be seen. Wherever the ground
// stands clear above the water level, the water under it is hidden from any view above the ground, yet
// a whole plane still costs a software rasteriser every pixel below the horizon, where the ground's
// depth turns it away pixel by pixel. So it keeps the ring outside the terrain and the cells of the
// terrain whose ground comes within kLakeMargin of the level (lakes, shores and a margin that keeps
// the depth test's verdict where ground and water meet far away). Cells are 2 x 2 terrain cells,
// joined along rows into quads of at most 4 cells, so the fog interpolated between corners stays close
// to the true fog.
constexpr double kLakeMargin = 2.0;

Mesh makeLakes() {
    const Col blue{0.16, 0.38, 0.62};
    constexpr double size = 1400, step = 2 * kTerrainCell;
    constexpr int cells = static_cast<int>(size / step), maxRun = 4;
    const int n = kTerrainCells + 1;
    const std::vector<double> hs = terrainSamples();
    const int inset = static_cast<int>((size - kTerrainSize) / 2 / step);   // ring cells on each side
    auto seen = [&](int ci, int cj) {
        if (ci < inset || cj < inset || ci >= cells - inset || cj >= cells - inset) return true;
        const int i0 = (ci - inset) * 2, j0 = (cj - inset) * 2;
        for (int j = j0; j <= j0 + 2; ++j)
            for (int i = i0; i <= i0 + 2; ++i)
                if (hs[static_cast<size_t>(j * n + i)] < kLakeMargin) return true;
        return false;
    };
    Mesh m;
    for (int cj = 0; cj < cells; ++cj)
        for (int ci = 0; ci < cells;) {
            if (!seen(ci, cj)) {
                ++ci;
                continue;
            }
            int end = ci + 1;
            while (end < cells && end - ci < maxRun && seen(end, cj)) ++end;
            const double x0 = -size / 2 + ci * step, x1 = -size / 2 + end * step;
            const double z0 = -size / 2 + cj * step, z1 = z0 + step;
            const int a = m.vertex({x0, 0, z0}, blue), b = m.vertex({x1, 0, z0}, blue), c = m.vertex({x0, 0, z1}, blue),
                      d = m.vertex({x1, 0, z1}, blue);
            m.triIdx(a, d, b, {0, 1, 0});
            m.triIdx(a, c, d, {0, 1, 0});
            ci = end;
        }
    return m;
}

Mesh makeWater() {
    const Col blue{0.16, 0.38, 0.62};
    const int cells = 4;
    const double size = 1400, step = size / cells;
    Mesh m;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) m.vertex({-size / 2 + i * step, 0, -size / 2 + j * step}, blue);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            m.triIdx(a, d, b, {0, 1, 0});
            m.triIdx(a, c, d, {0, 1, 0});
        }
    return m;
}

// ------------------------------------------------------------------------------------- writing files

// Prints a number with four decimals, without the "-0.0000" of values that round to zero.
void put(std::string& out, double v, const char* fmt) {
    char buf[48];
    if (std::abs(v) < 0.00005) v = 0;
    std::snprintf(buf, sizeof buf, fmt, v);
    out += buf;
}

std::string objText(const std::string& name, const std::string& about, const Mesh& m) {
    V3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (const auto& v : m.verts) {
        lo = {std::min(lo.x, v.p.x), std::min(lo.y, v.p.y), std::min(lo.z, v.p.z)};
        hi = {std::max(hi.x, v.p.x), std::max(hi.y, v.p.y), std::max(hi.z, v.p.z)};
    }
    std::string out;
    out.reserve(m.verts.size() * 56 + m.tris.size() * 24 + 1024);
    out += "# Kestrava model '" + name + "': " + about + "\n";
    out += "# Written by tools/gen_models.cpp at build time; edit the tool, not this file.\n";
    out += "# v x y z r g b = corner position (scene units) and colour (0..1); f a b c = triangle, 1-based.\n";
    out += "# Frame: left-handed, +x right, +y up, +z forward.\n";
    out += "# Winding: normal = normalize(cross(b - a, c - a)) points outward (clockwise seen from outside).\n";
    out += "# " + std::to_string(m.tris.size()) + " triangles, " + std::to_string(m.verts.size()) + " vertices; bounds";
    for (double v : {lo.x, lo.y, lo.z}) put(out, v, " %.3f");
    out += " ..";
    for (double v : {hi.x, hi.y, hi.z}) put(out, v, " %.3f");
    out += "\n";
    for (const auto& v : m.verts) {
        out += "v";
        put(out, v.p.x, " %.4f");
        put(out, v.p.y, " %.4f");
        put(out, v.p.z, " %.4f");
        put(out, clamp01(v.c.r), " %.3f");
        put(out, clamp01(v.c.g), " %.3f");
        put(out, clamp01(v.c.b), " %.3f");
        out += "\n";
    }
    for (const auto& t : m.tris)
        out += "f " + std::to_string(t[0] + 1) + " " + std::to_string(t[1] + 1) + " " + std::to_string(t[2] + 1) + "\n";
    return out;
}

std::string heightText() {
    const int n = kTerrainCells + 1;
    const std::vector<double> hs = terrainSamples();
    std::string out;
    out += "# Kestrava terrain heights, written by tools/gen_models.cpp together with models/terrain.obj.\n";
    out += "# Sample (i, j) is the ground height at x = origin_x + i * cell, z = origin_z + j * cell.\n";
    out += "# After the three header lines come cells_z + 1 rows (j = 0 first), each with cells_x + 1 heights\n";
    out += "# (i = 0 first). Each cell is two triangles split along its (i, j)-(i + 1, j + 1) diagonal.\n";
    out += "cells " + std::to_string(kTerrainCells) + " " + std::to_string(kTerrainCells) + "\n";
    put(out, kTerrainCell, "cell %.4f\n");
    put(out, -kTerrainSize / 2, "origin %.4f");
    put(out, -kTerrainSize / 2, " %.4f\n");
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) put(out, hs[static_cast<size_t>(j * n + i)], i ? " %.3f" : "%.3f");
        out += "\n";
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    f.close();
    return static_cast<bool>(f);
}

struct ModelDef {
    const char* name;
    const char* about;
    std::function<Mesh()> build;
};

std::vector<ModelDef> models() {
    return {
        {"f22", "air-superiority fighter, nose +z, length 2.2", makeF22},
        {"f17", "light twin-tail fighter with LERX, nose +z, length 2.0", makeF17},
        {"s37", "forward-swept-wing fighter with canards, nose +z, length 2.3", makeS37},
        {"f117", "faceted stealth jet, nose +z, length 2.0", makeF117},
        {"helicopter", "attack helicopter without main rotor (mast top at 0 0.425 0.02), nose +z", makeHelicopter},
        {"helicopter_rotor", "main rotor, diameter 2.4, centred at the origin, spins about y", makeRotor},
        {"tower", "communication tower, 14 high, base at y = 0", makeTower},
        {"site_base", "air-defence site base, 3 wide, base at y = 0; its head's origin goes at y = 1.06", makeSiteBase},
        {"site_head", "air-defence launcher head, tubes along +z, centred at the origin, turntable bottom at y = -0.42",
         makeSiteHead},
        {"pickup_armor", "armour pickup, 1.6 high, centred at the origin", makePickupArmor},
        {"pickup_missile", "missile pickup, 1.6 high, centred at the origin", makePickupMissile},
        {"bullet", "player tracer, 0.5 along z, centred at the origin",
         [] {
             return makeTracer({1.0, 0.95, 0.45}, {1.0, 0.55, 0.08});
         }},
        {"enemy_bullet", "enemy tracer, 0.5 along z, centred at the origin",
         [] {
             return makeTracer({1.0, 0.45, 0.35}, {0.85, 0.05, 0.04});
         }},
        {"missile", "missile, 0.8 along z, nose +z, centred at the origin", makeMissile},
        {"explosion", "explosion ball, icosphere radius 1", makeExplosion},
        {"smoke", "smoke puff, icosphere radius 1", makeSmoke},
        {"reticle", "target reticle, 1 x 1 corner brackets in the x-y plane, both sides", makeReticle},
        {"button_box", "menu button, unit cube centred at the origin", makeCube},
        {"cube", "unit cube centred at the origin", makeCube},
        {"quad", "1 x 1 quad in the x-y plane, both sides", makeQuad},
        {"cylinder", "cylinder radius 0.5, height 1 along y, centred at the origin", makeCylinder},
        {"sphere", "icosphere radius 0.5", makeSphere},
        {"terrain", "battle-area ground, 1200 x 1200, 96 x 96 cells, see terrain_height.txt", makeTerrain},
        {"water", "water plane at y = 0, 1400 x 1400, facing up", makeWater},
        {"lakes", "the flight's water: the water plane where the terrain leaves it in sight", makeLakes},
        {"hangar", "menu hangar: 40 x 30 apron, arched bay open toward -z, back wall at +z", makeHangar},
        {"runway", "runway 10 x 200 along z, top at y = 0.05", makeRunway},
        {"cockpit", "cockpit dashboard seen from the eye at the origin, panel face at z = 0.6", makeCockpit},
        {"canopy", "cockpit HUD frame and canopy bows around the eye at the origin", makeCanopy},
        {"flame", "afterburner flame, nozzle at z = 0, 0.8 long toward -z", [] { return makeFlame(0.8, 0.10, 0); }},
        {"flame2", "afterburner flame, shorter and wider variant", [] { return makeFlame(0.65, 0.12, 18); }},
        {"altimeter_scale", "altimeter tape 0.3 x 10 in the x-y plane, centred, both sides", makeAltimeterScale},
        {"attitude", "attitude indicator ring, 1 wide in the x-y plane, both sides", makeAttitude},
        {"hud_arc", "HUD direction marker: a 40-degree band at radius 0.88-1 around +y in the x-y plane, both sides",
         makeHudArc},
        {"hud_arrow", "HUD arrow: a chevron 1 x 1 pointing +y in the x-y plane, both sides", makeHudArrow},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_models <output-dir>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "models";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_models: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    size_t triangles = 0;
    const std::vector<ModelDef> defs = models();
    for (const ModelDef& d : defs) {
        Mesh mesh;
        try {
            mesh = d.build();
        } catch (const InsideOut& e) {
            std::fprintf(stderr, "gen_models: model '%s': %s\n", d.name, e.what());
            return 3;
        }
        const std::filesystem::path path = dir / (std::string(d.name) + ".obj");
        if (!writeFile(path, objText(d.name, d.about, mesh))) {
            std::fprintf(stderr, "gen_models: cannot write %s\n", path.string().c_str());
            return 1;
        }
        triangles += mesh.tris.size();
    }
    const std::filesystem::path heights = dir / "terrain_height.txt";
    if (!writeFile(heights, heightText())) {
        std::fprintf(stderr, "gen_models: cannot write %s\n", heights.string().c_str());
        return 1;
    }
    std::printf("gen_models: %zu models, %zu triangles in %s\n", defs.size(), triangles, dir.string().c_str());
    return 0;
}
