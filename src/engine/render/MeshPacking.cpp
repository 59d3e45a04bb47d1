/*
 * Turns a mesh's separate float arrays into one interleaved byte buffer and the vertex runs it can
 * be drawn in. The layout is settled first, because its stride sizes the buffer and places each
 * vertex. The order from chunkTriangles then decides which source triangle fills each place, and
 * the chunks and pieces count in packed vertices, not in the mesh's own.
 */
#include "engine/render/MeshPacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/CoveredRows.h"
#include "engine/render/MeshChunks.h"

namespace engine {
namespace {

// Clamping first keeps an out-of-range component from wrapping in the cast. 0.5 becomes 16384, and
// -1 becomes -32767, so -32768 is not produced.
std::int16_t snorm16(float v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }
std::uint16_t unorm16(float v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

void packVertex(const MeshLayout& layout, const Vec3& p, const Vec3& n, const Vec4& c, const Vec2& uv, std::uint8_t* out) {
    std::memcpy(out, &p.x, 12);
    // The fourth value is padding: it fills the normal to 8 bytes, so what follows starts at byte
    // 20.
    const std::int16_t normal[4] = {snorm16(n.x), snorm16(n.y), snorm16(n.z), 0};
    std::memcpy(out + 12, normal, 8);
    std::size_t at = 20;
    if (layout.colors) {
        const std::uint16_t colour[4] = {unorm16(c.x), unorm16(c.y), unorm16(c.z), unorm16(c.w)};
        std::memcpy(out + at, colour, 8);
        at += 8;
    }
    if (layout.uvs) std::memcpy(out + at, &uv.x, 8);
}

PackedMesh packMesh(const Mesh& mesh) {
    PackedMesh g;
    const std::size_t n = mesh.positions.size();
    g.sourceSize = n;
    if (n == 0) return g;
    // An array counts only when it has one entry per vertex; one of another length is treated as
    // absent, which keeps the indexing below in range.
    const bool haveNormals = mesh.normals.size() == n;
    const bool haveColors = mesh.colors.size() == n;
    const bool haveUvs = mesh.uvs.size() == n;
    g.layout.colors = haveColors && std::any_of(mesh.colors.begin(), mesh.colors.end(), [](const Vec4& c) { return c != Vec4{1, 1, 1, 1}; });
    g.layout.uvs = haveUvs;
    g.box = isClosedBox(mesh);
    std::vector<std::uint32_t> order;
    for (const MeshChunk& c : chunkTriangles(mesh.positions, mesh.bounds, order))
        g.chunks.push_back({static_cast<int>(c.firstTriangle * 3), static_cast<int>(c.triangleCount * 3), c.bounds});
    // Whether a large mesh is a height field, which keeps the sky out of the rows it fills: 3-6 ms
    // for the terrain, on a thread of its own, which the start would otherwise wait for.
    if (!g.chunks.empty()) {
#ifdef __EMSCRIPTEN__
        std::promise<HeightField> known;
        known.set_value(heightFieldOf(mesh.positions));
        g.ground = known.get_future().share();
#else
        // The task owns a copy of the positions, so the mesh may change or go away while it runs.
        g.ground = std::async(std::launch::async, [positions = mesh.positions] { return heightFieldOf(positions); }).share();
#endif
    }
    const std::size_t stride = static_cast<std::size_t>(g.layout.stride());
    g.bytes.resize(n * stride);
    for (std::size_t t = 0; t < n / 3; ++t) {
        // t is the place in the packed buffer, from the first of the source triangle's three
        // vertices.
        const std::size_t from = (order.empty() ? t : order[t]) * 3;
        Vec3 faceNormal{0, 1, 0};
        const Vec3 c = glm::cross(mesh.positions[from + 1] - mesh.positions[from], mesh.positions[from + 2] - mesh.positions[from]);
        const float len = glm::length(c);
        // A triangle of no area has no direction, so it keeps the upward normal instead of
        // dividing by zero.
        if (len > 0) faceNormal = c / len;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t i = from + k;
            g.flatNormals = g.flatNormals && (!haveNormals || mesh.normals[i] == faceNormal);
            packVertex(g.layout, mesh.positions[i], haveNormals ? mesh.normals[i] : faceNormal,
                       haveColors ? mesh.colors[i] : Vec4{1, 1, 1, 1}, haveUvs ? mesh.uvs[i] : Vec2{0, 0},
                       &g.bytes[(t * 3 + k) * stride]);
        }
    }
    // With 8 vertices the loop above packs 0 to 5 and this one 6 and 7, so that no bytes stay
    // unwritten.
    for (std::size_t i = n / 3 * 3; i < n; ++i)   // corners of no whole triangle, never drawn
        packVertex(g.layout, mesh.positions[i], Vec3{0, 1, 0}, Vec4{1, 1, 1, 1}, Vec2{0, 0}, &g.bytes[i * stride]);
    // Each chunk in pieces of consecutive triangles (a row or two of the terrain's cells), small
    // enough to lie wholly under a menu's apron.
    constexpr int kPieceVertices = 3 * 8;
    // From a packed vertex back to its source position: if order[2] is 7, packed vertex 7 is
    // corner 1 of triangle 7, source vertex 22.
    auto corner = [&](int v) {
        const std::size_t t = static_cast<std::size_t>(v) / 3;
        return mesh.positions[(order.empty() ? t : order[t]) * 3 + static_cast<std::size_t>(v) % 3];
    };
    for (MeshRun& c : g.chunks) {
        c.firstPiece = static_cast<std::uint32_t>(g.pieces.size());
        for (int first = c.first; first < c.first + c.count; first += kPieceVertices) {
            MeshRun piece;
            piece.first = first;
            // The last piece takes what is left: a chunk of 60 vertices gives pieces of 24, 24 and
            // 12, so no triangle is split.
            piece.count = std::min(kPieceVertices, c.first + c.count - first);
            piece.bounds = {corner(first), corner(first)};
            for (int v = first; v < first + piece.count; ++v) {
                piece.bounds.min = glm::min(piece.bounds.min, corner(v));
                piece.bounds.max = glm::max(piece.bounds.max, corner(v));
            }
            g.pieces.push_back(piece);
        }
        c.pieceCount = static_cast<std::uint32_t>(g.pieces.size()) - c.firstPiece;
    }
    return g;
}

}  // namespace engine
