// Meshes (low-poly, flat shaded) and their bounds. Loaded from <assetDir>/models/NAME.obj (the subset
// of OBJ written by tools/gen_models: "v x y z r g b" and "f a b c"), or made by code ("cube", "quad"
// and "sphere" are built in when no file of that name exists).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

struct PackedMesh;

struct Mesh {
    static constexpr const char* kKind = "mesh";
    std::string name;
    // Triangle soup, three vertices per face; normals are per face (flat shading).
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // emptied by a renderer once uploaded, when they are the faces' own
    std::vector<Vec4> colors;
    std::vector<Vec2> uvs;          // may be empty
    Bounds bounds;

    std::uintptr_t gpuHandle = 0;   // renderer's own
    // Its vertices packed for the GL renderer ahead of its first upload (a scene's building does it),
    // which takes them; empty otherwise.
    std::shared_ptr<PackedMesh> packed;
    void computeBounds();
    void computeFlatNormals();

    // Parses the OBJ subset into a triangle soup with flat normals and bounds; false with the reason
    // ("label:line: what") on bad input. Besides v and f, "o", "g", "s", "vn", "vt", "usemtl" and
    // "mtllib" lines are skipped; a face of more than three corners is split into a fan.
    static bool parseObj(const std::string& text, const std::string& label, Mesh& out, std::string& error);

    // The built-in shapes, white, made by code: "cube" (unit), "quad" (1 x 1 in the x-y plane, both
    // windings, with texture coordinates) and "sphere" (radius 0.5); nullptr for any other name.
    static std::unique_ptr<Mesh> makeBuiltin(const std::string& name);
};

}  // namespace engine
