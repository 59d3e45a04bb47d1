// Draws the particles a camera sees (Particles.h) for the OpenGL renderer: camera-facing quads built
// on the CPU, all of a camera's in one buffer, drawn in runs between the other blended things.
//
// Colours are premultiplied by their alpha, and a particle that adds light (fire, sparks) carries an
// alpha of 0; with the blend ONE, ONE_MINUS_SRC_ALPHA the same draw then covers with smoke and adds
// with fire, so particles of every material that lie next to each other in depth go in one draw
// call. The round shape is computed in the pixel stage from the quad's corner coordinates (no
// texture read): a software rasteriser pays for few instructions per pixel, and a small quad has
// few pixels.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Particles.h"

namespace engine {

class GlPrograms;

class GlParticles {
public:
    GlParticles() = default;
    GlParticles(const GlParticles&) = delete;
    GlParticles& operator=(const GlParticles&) = delete;
    ~GlParticles();

    // Builds the quads of these visible particles, in this order, and uploads them in one buffer;
    // false when the particle program cannot be had (compiled on first use; the reason is logged once).
    bool upload(GlPrograms& programs, const Particles& store, const ParticleView& view,
                const std::vector<const VisibleParticle*>& inOrder);
    // Draws quads [first, first + count) of the last upload with the camera's view-projection.
    // Leaves its own program, buffers and blending bound.
    void draw(const glm::mat4& viewProj, std::size_t first, std::size_t count);

private:
    struct Vertex {
        float pos[3];
        float corner[2];             // -1..1 across the quad
        float hardness;
        float color[4];              // premultiplied
    };
    bool ready(GlPrograms& programs);
    unsigned program_ = 0;
    int viewProj_ = -1;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    bool tried_ = false;
    std::vector<Vertex> verts_;
};

}  // namespace engine
