#include "engine/render/MeshChunks.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTrianglesPerChunk = 256;
constexpr int kMaxCellsPerAxis = 16;
}  // namespace

std::vector<MeshChunk> chunkTriangles(const std::vector<Vec3>& positions, const Bounds& bounds, std::vector<std::uint32_t>& order) {
    std::vector<MeshChunk> chunks;
    order.clear();
    const std::size_t triangles = positions.size() / 3;
    if (triangles < kChunkMinTriangles || positions.size() % 3 != 0) return chunks;
    const Vec3 size = bounds.max - bounds.min;
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return size[a] > size[b]; });
    const int n = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(triangles) / kTrianglesPerChunk)), 2, kMaxCellsPerAxis);
    auto cellOf = [&](std::size_t t) {
        int c[2];
        for (int k = 0; k < 2; ++k) {
            const int axis = axes[k];
            float centre = (positions[t * 3][axis] + positions[t * 3 + 1][axis] + positions[t * 3 + 2][axis]) / 3.0f;
            float span = size[axis] > 0 ? size[axis] : 1.0f;
            c[k] = std::clamp(static_cast<int>((centre - bounds.min[axis]) / span * static_cast<float>(n)), 0, n - 1);
        }
        return static_cast<std::size_t>(c[1] * n + c[0]);
    };
    // A counting sort by cell keeps each cell's triangles in their order.
    std::vector<std::size_t> cell(triangles);
    std::vector<std::size_t> start(static_cast<std::size_t>(n) * n + 1, 0);
    for (std::size_t t = 0; t < triangles; ++t) {
        cell[t] = cellOf(t);
        ++start[cell[t] + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    order.resize(triangles);
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t) order[next[cell[t]]++] = static_cast<std::uint32_t>(t);
    for (std::size_t c = 0; c + 1 < start.size(); ++c) {
        if (start[c] == start[c + 1]) continue;
        MeshChunk chunk;
        chunk.firstTriangle = static_cast<std::uint32_t>(start[c]);
        chunk.triangleCount = static_cast<std::uint32_t>(start[c + 1] - start[c]);
        Vec3 lo = positions[order[start[c]] * 3], hi = lo;
        for (std::size_t i = start[c]; i < start[c + 1]; ++i)
            for (int k = 0; k < 3; ++k) {
                lo = glm::min(lo, positions[order[i] * 3 + k]);
                hi = glm::max(hi, positions[order[i] * 3 + k]);
            }
        chunk.bounds.min = lo;
        chunk.bounds.max = hi;
        chunks.push_back(chunk);
    }
    return chunks;
}

}  // namespace engine
