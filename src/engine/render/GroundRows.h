// The rows of a view that the ground fills end to end. The sky is drawn after the opaque meshes, on
// the far plane, and the depth test keeps it to the pixels they left empty, but a software rasteriser
// visits every pixel of it all the same: in a flight most of the screen below the horizon is ground,
// and the sky's whole lower half went through the rasteriser behind it. A mesh that is a height field
// (the terrain) is known to fill every pixel whose ray comes down to its lowest point inside its
// area, within the far plane, when the view starts above the ground: those rows are kept from the sky.
#pragma once

#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// A triangle soup that is one surface over a rectangle of its x-z plane, a single height at every
// point: every triangle faces up (+y, wound as the models are), each edge inside is shared with the
// triangle across it, and the edges of no other triangle lie on the rectangle's border.
struct HeightField {
    bool valid = false;
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;   // the rectangle, in the mesh's space
    float low = 0;                          // the lowest corner
    // The highest ground over each cell of a coarse grid on the rectangle, to know that a view starts
    // above it.
    int cellsX = 0, cellsZ = 0;
    std::vector<float> high;

    // The highest ground over the part of the rectangle from (xa, za) to (xb, zb), or +infinity
    // where that reaches outside it.
    float highestOver(float xa, float za, float xb, float zb) const;
};

// The height field the positions make, or one that is not valid.
HeightField heightFieldOf(const std::vector<Vec3>& positions);

// Narrows the rows [first, last) of a view `height` pixels high (rows counted from the bottom, as GL
// counts them), seen through viewProj, to leave out the rows at either end that the height field,
// placed by model and drawn opaque, fills at every pixel centre. Nothing changes unless the whole
// near plane lies above the ground.
void narrowToOpenRows(const HeightField& ground, const glm::mat4& model, const glm::mat4& viewProj, int height, int& first, int& last);

}  // namespace engine
