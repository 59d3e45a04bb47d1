// The mesh shader in its variants, one program per combination of a material's options, compiled the
// first time a material needs it. A variant computes everything it can per vertex: the models are
// flat shaded (one normal per face), so sunlight per vertex is the same as per pixel, and the fog of
// a low-poly scene varies little across a face. What is left per pixel is a colour, a texture read
// or a coverage read, which is what a software rasteriser (and a phone's GPU) draws fastest.
//
// The sky has a program of its own: a dome of directions on the far plane with its colours per vertex,
// drawn after the opaque meshes so that only the pixels they leave are shaded.
//
// Written once for both dialects: the #version line (and ES precision) comes from the context.
#pragma once

#include <array>
#include <string>

namespace engine {

// A variant's options, combined as bits.
enum GlVariant : unsigned {
    kVariantLit = 1u << 0,         // sunlight and ambient light, per vertex
    kVariantTwoSided = 1u << 1,    // lit from either side: the back of a face takes the mirrored normal
    kVariantFog = 1u << 2,         // distance fog, per vertex
    kVariantTexture = 1u << 3,     // multiplied by a colour texture
    kVariantCoverage = 1u << 4,    // alpha from a one-channel coverage texture (text)
    kVariantCount = 1u << 5,
};

struct GlMeshProgram {
    unsigned id = 0;
    // Uniform locations; -1 where the variant has no such uniform.
    int model = -1, viewProj = -1, normalMat = -1, color = -1, emissive = -1, tex = -1, lightDir = -1, sunColor = -1,
        ambient = -1, fogColor = -1, fogRange = -1, camPos = -1;
    // Which camera's uniforms the program holds (see GlPrograms::cameraSerial).
    unsigned cameraSerial = 0;
};

struct GlSkyProgram {
    unsigned id = 0;
    int viewProj = -1, top = -1, horizon = -1, bottom = -1;
};

class GlPrograms {
public:
    // Compiles the sky program (the mesh variants wait for their first use); false with the reason.
    bool init(bool desktopGl, std::string& error);
    ~GlPrograms();

    // The variant for these option bits, compiled on first use; nullptr if it does not compile (the
    // reason is logged once).
    GlMeshProgram* mesh(unsigned variant);
    const GlSkyProgram& sky() const { return sky_; }
    // Links a program of another drawer's own sources (the particles') after this context's #version
    // line; 0 with the reason when it does not compile or link.
    unsigned compileProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) const;

    // The option bits a surface needs: lighting unless unlit, fog when the scene has it and the
    // surface is lit, a texture or a coverage atlas.
    static unsigned variantFor(bool unlit, bool doubleSided, bool sceneFog, bool textured, bool coverage);

    // The source of a variant, for tests and for the curious.
    static std::string vertexSource(unsigned variant);
    static std::string fragmentSource(unsigned variant);

private:
    std::string header_;
    GlSkyProgram sky_;
    std::array<GlMeshProgram, kVariantCount> meshes_{};
    std::array<bool, kVariantCount> failed_{};
};

}  // namespace engine
