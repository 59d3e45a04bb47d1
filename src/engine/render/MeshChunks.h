// Large meshes (the terrain) cut into chunks of nearby triangles, so that a camera culls and sorts
// each chunk on its own instead of drawing the whole mesh: behind the camera, outside the minimap's
// square or hidden behind the nearer ground, most of the terrain then costs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

struct MeshChunk {
    std::uint32_t firstTriangle = 0;   // into the order that chunkTriangles writes
    std::uint32_t triangleCount = 0;
    Bounds bounds;                     // of its triangles, in the mesh's space
};

// Meshes of fewer triangles than this stay whole.
constexpr std::size_t kChunkMinTriangles = 2048;

// A grid over the mesh's two widest axes, of about 256 triangles a cell; each triangle goes to the
// cell of its centre. Writes the triangles (indices of three-vertex groups of the soup) in chunk
// order, each chunk keeping its triangles' original order, and returns the chunks, empty cells left
// out. A mesh under kChunkMinTriangles, or one whose vertex count is not a multiple of three, gives
// no chunks and leaves order empty: it is drawn whole.
std::vector<MeshChunk> chunkTriangles(const std::vector<Vec3>& positions, const Bounds& bounds, std::vector<std::uint32_t>& order);

}  // namespace engine
