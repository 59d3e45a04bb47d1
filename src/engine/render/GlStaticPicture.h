// A picture of the static layers of an orthographic camera that looks straight down (the minimap's
// ground): what those layers hold is drawn once from straight above into a texture, and the camera
// then draws one textured grid in their place each frame instead of thousands of small triangles.
//
// The picture knows what it shows (each renderer with its mesh, material, tint and place, the sun
// and the camera's clear colour), so the renderer takes it again when any of that changes: a site
// destroyed, a renderer added, a window made larger. It is taken without fog at about twice the
// camera's pixels per unit, so turned with the map and filtered it keeps every edge; the grid carries
// the height of the ground under it, so the fog, which the camera adds as it draws the grid, falls
// as it did on the ground itself.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Math.h"

namespace engine {

class MeshRenderer;
struct Mesh;
struct Material;

class GlStaticPicture {
public:
    // One renderer as the picture shows it.
    struct Item {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        std::size_t vertexCount = 0;
        Vec4 tint{1, 1, 1, 1};
        Vec4 color{1, 1, 1, 1};      // the material's, which a game may change
        Vec3 emissive{0, 0, 0};
        glm::mat4 model{1.0f};
        bool operator==(const Item& o) const;
    };
    // The rest of what the picture depends on.
    struct Look {
        Vec3 sunDirection{0}, sunColor{0}, ambient{0};
        Vec4 background{0};
        bool operator==(const Look& o) const;
    };
    // The part of the world the picture covers: x and z from above, and the heights in it.
    struct Area {
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0, y0 = 0, y1 = 0;
    };

    GlStaticPicture() = default;
    GlStaticPicture(const GlStaticPicture&) = delete;
    GlStaticPicture& operator=(const GlStaticPicture&) = delete;
    ~GlStaticPicture();

    // Texels along x and z for a camera drawing `pixelsPerUnit` screen pixels per world unit, at most
    // maxSize each.
    static void sizeFor(const Area& area, float pixelsPerUnit, int maxSize, int& width, int& height);
    // The world bounds of these items (from above: x, z; and their heights).
    static Area areaOf(const std::vector<Item>& items);
    // A view-projection that sees the area from straight above, +x right and +z up, filling it.
    static glm::mat4 topDown(const Area& area);
    // The ground's height at each corner of a grid of cells x cells over the area: the highest
    // surface of the items' triangles there, seen from above; the area's floor where none lies.
    static std::vector<float> groundHeights(const std::vector<Item>& items, const Area& area, int cells);

    // Whether the picture shows exactly this, at this size.
    bool shows(const std::vector<Item>& items, const Look& look, int width, int height) const;
    // Binds a framebuffer that draws into a new picture of width x height texels (depth tested),
    // cleared to the look's background; false when the context cannot (the camera then draws its
    // layers as they are).
    bool begin(int width, int height, const Look& look);
    // Back to the screen's framebuffer; the picture now shows these items over this area.
    void finish(std::vector<Item> items, const Look& look, const Area& area);

    unsigned texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Draws the textured ground grid with whatever program is bound (vertex layout: position, normal,
    // colour, texture coordinate at locations 0 to 3).
    void drawGround() const;

    int unusedFrames = 0;             // frames since its camera last drew with it

private:
    void buildGround(const std::vector<Item>& items, const Area& area);
    unsigned texture_ = 0, framebuffer_ = 0, depth_ = 0;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    int indexCount_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<Item> items_;
    Look look_;
};

}  // namespace engine
