#include "engine/render/GlParticles.h"

#include "engine/render/GlApi.h"

#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlPrograms.h"

namespace engine {
namespace {

const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in float aHardness;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vHardness;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vHardness = aHardness;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A disc whose coverage falls with the square of the distance from its centre: 1 - r^2 is a soft
// puff; times the hardness (clamped) it keeps a solid core and a narrower soft edge.
const char* kParticleFragment = R"(
in vec2 vCorner;
in float vHardness;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float coverage = clamp((1.0 - dot(vCorner, vCorner)) * vHardness, 0.0, 1.0);
    fragColor = vColor * coverage;
}
)";

constexpr float kCorner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

}  // namespace

GlParticles::~GlParticles() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool GlParticles::ready(GlPrograms& programs) {
    if (program_) return true;
    if (tried_) return false;
    tried_ = true;
    std::string error;
    program_ = programs.compileProgram(kParticleVertex, kParticleFragment, error);
    if (!program_) {
        log::error("renderer: particles will not be drawn: " + error);
        return false;
    }
    viewProj_ = glGetUniformLocation(program_, "uViewProj");

    // Two triangles a quad, clockwise on screen like every face we draw (culling is off anyway);
    // 16-bit indices reach the store's whole capacity.
    static_assert(Particles::kCapacity * 4 <= 65536, "quad corners must fit 16-bit indices");
    std::vector<std::uint16_t> indices(Particles::kCapacity * 6);
    for (std::size_t q = 0; q < Particles::kCapacity; ++q) {
        const std::uint16_t b = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t quad[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                       b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
        std::copy(quad, quad + 6, &indices[q * 6]);
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, hardness)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

bool GlParticles::upload(GlPrograms& programs, const Particles& store, const ParticleView& view,
                         const std::vector<const VisibleParticle*>& inOrder) {
    if (inOrder.empty() || !ready(programs)) return false;
    verts_.clear();
    verts_.reserve(inOrder.size() * 4);
    Vec3 corners[4];
    for (const VisibleParticle* v : inOrder) {
        const Particle& p = store.all()[v->index];
        store.corners(view, p, corners);
        for (int k = 0; k < 4; ++k)
            verts_.push_back(Vertex{{corners[k].x, corners[k].y, corners[k].z},
                                    {kCorner[k][0], kCorner[k][1]},
                                    p.hardness,
                                    {v->color.x, v->color.y, v->color.z, v->color.w}});
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    return true;
}

void GlParticles::draw(const glm::mat4& viewProj, std::size_t first, std::size_t count) {
    if (!program_ || count == 0) return;
    glUseProgram(program_);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(first * 6 * sizeof(std::uint16_t)));
}

}  // namespace engine
