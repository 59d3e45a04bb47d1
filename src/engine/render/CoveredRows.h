// What the opaque boxes of a camera's view cover: the rows they fill from edge to edge, and the things
// that lie wholly behind their faces. A software rasteriser pays for every pixel a triangle covers,
// hidden or not: where the boxes of the scene (the menu's apron and lawn) fill whole rows the sky is
// kept out of them with a scissor, and ground wholly under them is not drawn at all.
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
    // True when every pixel of the box (centre and half axes, in the world) shows one of the faces
    // instead: it lies wholly beyond the plane of each face that covers a part of it.
    bool hides(const Vec3& centre, const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ) const;
    bool empty() const { return faces_.empty(); }

private:
    struct Face {
        Vec3 normal{0};               // outward, in the world
        float offset = 0;             // the plane: dot(normal, p) == offset
        int box = 0;                  // faces of one box meet edge to edge
        int firstRow = 0, lastRow = 0;
        std::vector<float> left, right;   // pixel x of the covered part of each row from firstRow
    };
    struct Run {
        float left, right;
        int box;
    };
    glm::mat4 viewProj_{1.0f};
    Vec3 eye_{0};
    int width_ = 0, height_ = 0, boxes_ = 0;
    std::vector<Face> faces_;
    mutable std::vector<Run> runs_;
    mutable std::vector<const Face*> behind_;
    void addFace(const Vec4* clip, const Vec3& normal, float offset, int box);
    // Whether the runs cover every pixel centre from `from` to `to` (clipped to the view).
    bool covers(float from, float to) const;
};

}  // namespace engine
