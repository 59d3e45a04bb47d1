// A mesh's vertices packed as they go up to the GL driver, which keeps them for as long as the mesh
// is drawn: the position as floats, the normal as signed 16-bit fractions (the shader normalises it),
// then the colour as 16-bit fractions when the mesh is not all white and the texture coordinates when
// it has any. 28 bytes a vertex for a coloured model instead of 48, and within 1/65,535 of the floats,
// which a picture of 8-bit colours cannot show. A large mesh goes up in chunk order (MeshChunks.h).
//
// Packing needs no GL context: a scene's building packs its meshes on the thread that builds it
// (RenderSystem::prepareMeshes), and the renderer's upload takes what was packed, or packs then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

#include "engine/render/GroundRows.h"
#include "engine/render/Mesh.h"

namespace engine {

struct MeshLayout {
    bool colors = false, uvs = false;
    int stride() const { return 12 + 8 + (colors ? 8 : 0) + (uvs ? 8 : 0); }
};

// A run of the packed vertices that lie together, with their bounds (in the mesh's space), and the
// smaller runs it is made of, for leaving out what lies hidden under opaque boxes.
struct MeshRun {
    int first = 0;
    int count = 0;
    Bounds bounds;
    std::uint32_t firstPiece = 0, pieceCount = 0;
};

struct PackedMesh {
    std::size_t sourceSize = 0;          // the mesh's vertex count when packed
    MeshLayout layout;
    std::vector<std::uint8_t> bytes;     // layout.stride() a vertex
    std::vector<MeshRun> chunks;         // empty: drawn whole
    std::vector<MeshRun> pieces;         // of the chunks, in order
    bool box = false;                    // exactly its bounding box (isClosedBox)
    bool flatNormals = true;             // every normal is its face's, as one made from the positions would be
    std::shared_future<HeightField> ground;   // of a large mesh (not valid for others), worked out on a thread
};

// Packs one vertex at out (layout.stride() bytes).
void packVertex(const MeshLayout& layout, const Vec3& p, const Vec3& n, const Vec4& c, const Vec2& uv, std::uint8_t* out);

PackedMesh packMesh(const Mesh& mesh);

}  // namespace engine
