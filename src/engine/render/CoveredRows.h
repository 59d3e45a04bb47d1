// The rows of a camera's view that opaque boxes cover from edge to edge. The sky is drawn last, on the
// far plane, only where nothing else stands, but a software rasteriser pays for every pixel it covers,
// hidden or not: where the boxes of the scene (the menu's apron and lawns) fill whole rows, the sky is
// kept out of them with a scissor.
#pragma once

#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// True when the mesh is exactly its bounding box: two triangles on each of its six faces, together
// covering the face, every corner one of the box's, wound outward (the built-in and generated cubes).
bool isClosedBox(const Mesh& mesh);

class CoveredRows {
public:
    // A view of width x height pixels (rows counted from the bottom, as GL counts them), seen from eye
    // through viewProj. Forgets the boxes of an earlier view.
    void begin(const glm::mat4& viewProj, const Vec3& eye, int width, int height);
    // An opaque closed box: model maps the unit cube (corners at ±0.5) onto it. A box that holds the
    // eye covers nothing (its faces turn away from it).
    void addBox(const glm::mat4& model);
    // The smallest run of rows [first, last) holding every row that is not covered end to end; first
    // equals last when every row is.
    void uncovered(int& first, int& last) const;

private:
    struct Span {
        int row;
        float left, right;            // pixel x, the covered part of the row
        int box;                      // faces of one box meet edge to edge
    };
    glm::mat4 viewProj_{1.0f};
    Vec3 eye_{0};
    int width_ = 0, height_ = 0, boxes_ = 0;
    std::vector<Span> spans_;
    void addFace(const Vec4* clip, int box);
};

}  // namespace engine
