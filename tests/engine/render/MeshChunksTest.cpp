/*
 * Checks the splitting of a large triangle list into spatial chunks. chunkTriangles leaves the
 * positions alone and fills an order of triangle numbers, in which each chunk is a run with its
 * own bounds. One test proves that the runs cover a big grid exactly and stay compact; the other
 * that small or malformed lists give no chunks and an empty order.
 */
#include "engine/render/MeshChunks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace mesh_chunks_test {

using engine::Bounds;
using engine::chunkTriangles;
using engine::MeshChunk;
using engine::Vec3;

namespace {

// A flat grid of cells x cells squares (two triangles each) of size 10 in the x-z plane, with a
// little height so the y extent is not zero: the terrain's shape.
std::vector<Vec3> grid(int cells) {
    std::vector<Vec3> p;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            Vec3 a(i * 10.0f, (i + j) % 3, j * 10.0f), b(a.x, 0, a.z + 10), c(a.x + 10, 1, a.z + 10), d(a.x + 10, 2, a.z);
            p.insert(p.end(), {a, b, c, a, c, d});
        }
    return p;
}

Bounds boundsOf(const std::vector<Vec3>& p) {
    // Starts from the first position, so the list must not be empty; starting from zero would pull
    // the origin into the box.
    Bounds b{p[0], p[0]};
    for (const Vec3& v : p) {
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

}  // namespace

TEST(MeshChunks, EveryTriangleOnceInCompactChunksThatBoundThem) {
    const std::vector<Vec3> p = grid(64);   // 8192 triangles, 640 x 640 units
    std::vector<std::uint32_t> order;
    const std::vector<MeshChunk> chunks = chunkTriangles(p, boundsOf(p), order);
    ASSERT_EQ(order.size(), p.size() / 3);
    ASSERT_GT(chunks.size(), 4u);

    // Once sorted, a list of n numbers equals 0 to n - 1 only if none is missing or repeated.
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], i) << "each triangle exactly once";

    std::uint32_t next = 0;
    for (const MeshChunk& c : chunks) {
        EXPECT_EQ(c.firstTriangle, next) << "chunks follow one another";
        next += c.triangleCount;
        // A cell of the grid, not a strip across the mesh: both wide axes are cut.
        EXPECT_LT(c.bounds.max.x - c.bounds.min.x, 320.0f);
        // The grid is 640 units wide, so a chunk must span less than half of it on each of these
        // axes.
        EXPECT_LT(c.bounds.max.z - c.bounds.min.z, 320.0f);
        for (std::uint32_t i = c.firstTriangle; i < c.firstTriangle + c.triangleCount; ++i) {
            if (i > c.firstTriangle) {
                EXPECT_LT(order[i - 1], order[i]) << "a chunk keeps its triangles' order";
            }
            for (int k = 0; k < 3; ++k) {
                // The order holds triangle numbers, not positions: triangle 5 has its corners at
                // 15, 16 and 17.
                const Vec3& v = p[order[i] * 3 + k];
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(v, c.bounds.min)) && glm::all(glm::lessThanEqual(v, c.bounds.max)));
            }
        }
    }
    EXPECT_EQ(next, order.size());
}

TEST(MeshChunks, SmallOrMalformedMeshesStayWhole) {
    struct Case { const char* what; std::vector<Vec3> positions; };
    std::vector<Vec3> ragged = grid(64);
    // Leaves 24575 positions, 8191 triangles and two corners over. The size alone would be enough
    // for chunks, so only the odd count can prevent them.
    ragged.pop_back();
    std::vector<Vec3> under = grid(32);   // 2048 triangles
    under.resize((engine::kChunkMinTriangles - 1) * 3);
    const Case cases[] = {
        {"a jet's worth of triangles", grid(8)},
        {"just under the threshold", under},
        {"not whole triangles", ragged},
    };
    for (const Case& c : cases) {
        // Starts with a stale entry, so that an order left untouched is told apart from one that
        // was cleared.
        std::vector<std::uint32_t> order{7};
        EXPECT_TRUE(chunkTriangles(c.positions, boundsOf(c.positions), order).empty()) << c.what;
        EXPECT_TRUE(order.empty()) << c.what;
    }
}

}  // namespace mesh_chunks_test
}  // namespace
