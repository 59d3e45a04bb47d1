// Sections: sources · compiling · variants
#include "engine/render/GlPrograms.h"

#include "engine/render/GlApi.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// ---------------------------------------------------------------- sources

// A lit surface's colour is (vertex colour x material colour x texture) x light + emissive, then
// mixed toward the fog colour. Light is the same for every pixel of a flat face, so the vertex stage
// folds it into a factor for the texture (vMul) and a term added after it (vAdd); without a texture
// the two are summed per vertex. The fog's distance is interpolated unclamped and clamped per pixel,
// so a long face that starts inside the fog-free range (a runway) fades in where it should.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uColor;
uniform vec3 uEmissive;
#ifdef LIT
uniform mat3 uNormalMat;
uniform vec3 uLightDir;      // towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
#endif
#ifdef FOG
uniform vec2 uFogRange;      // start, 1 / (end - start)
uniform vec3 uCamPos;
out float vFog;
#endif
#ifdef TEXTURED
out vec2 vUv;
out vec4 vMul;
out vec3 vAdd;
#ifdef TWO_SIDED
out vec4 vMulBack;
#endif
#else
out vec4 vColor;
#ifdef TWO_SIDED
out vec4 vColorBack;
#endif
#endif
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec4 base = aColor * uColor;
    vec3 mul = base.rgb;
#ifdef TWO_SIDED
    vec3 mulBack = base.rgb;
#endif
#ifdef LIT
    vec3 n = normalize(uNormalMat * aNormal);
    float facing = dot(n, uLightDir);
    mul *= uAmbient + uSunColor * max(facing, 0.0);
#ifdef TWO_SIDED
    mulBack *= uAmbient + uSunColor * max(-facing, 0.0);
#endif
#endif
#ifdef FOG
    vFog = (distance(world.xyz, uCamPos) - uFogRange.x) * uFogRange.y;
#endif
#ifdef TEXTURED
    vUv = aUv;
    vMul = vec4(mul, base.a);
    vAdd = uEmissive;
#ifdef TWO_SIDED
    vMulBack = vec4(mulBack, base.a);
#endif
#else
    vColor = vec4(mul + uEmissive, base.a);
#ifdef TWO_SIDED
    vColorBack = vec4(mulBack + uEmissive, base.a);
#endif
#endif
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
#ifdef FOG
uniform vec3 uFogColor;
in float vFog;
#endif
#ifdef TEXTURED
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vMul;
in vec3 vAdd;
#ifdef TWO_SIDED
in vec4 vMulBack;
#endif
#else
in vec4 vColor;
#ifdef TWO_SIDED
in vec4 vColorBack;
#endif
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
#ifdef TWO_SIDED
    vec4 mul = gl_FrontFacing ? vMul : vMulBack;
#else
    vec4 mul = vMul;
#endif
#ifdef COVERAGE
    vec4 c = vec4(mul.rgb + vAdd, mul.a * texture(uTex, vUv).r);
#else
    vec4 t = texture(uTex, vUv);
    vec4 c = vec4(t.rgb * mul.rgb + vAdd, t.a * mul.a);
#endif
#else
#ifdef TWO_SIDED
    vec4 c = gl_FrontFacing ? vColor : vColorBack;
#else
    vec4 c = vColor;
#endif
#endif
#ifdef FOG
    c.rgb = mix(c.rgb, uFogColor, clamp(vFog, 0.0, 1.0));
#endif
    fragColor = c;
}
)";

// The sky is a dome of directions around the camera, on the far plane. Its colour follows the height
// of the direction (horizon to zenith, horizon to nadir, along the square root of that height) and is
// computed per vertex: the rings of the dome are spaced evenly in that square root, so the colour
// between two rings is a straight blend to within a level or two, and each pixel is an interpolated
// colour, which a software rasteriser draws several times faster than the same gradient computed per
// pixel (a normalised direction and a square root for every pixel). Drawn with the depth test after
// the opaque meshes, it fills only what they left.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 aDir;   // a unit direction
uniform mat4 uViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    vColor = aDir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(aDir.y)) : mix(uHorizon, uBottom, sqrt(-aDir.y));
    // A direction (w = 0) is where the camera's position does not move it; z = w puts it on the far plane.
    gl_Position = uViewProj * vec4(aDir, 0.0);
    gl_Position.z = gl_Position.w;
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

std::string defines(unsigned v) {
    std::string d;
    if (v & kVariantLit) d += "#define LIT\n";
    if ((v & kVariantTwoSided) && (v & kVariantLit)) d += "#define TWO_SIDED\n";
    if (v & kVariantFog) d += "#define FOG\n";
    if (v & (kVariantTexture | kVariantCoverage)) d += "#define TEXTURED\n";
    if (v & kVariantCoverage) d += "#define COVERAGE\n";
    return d;
}

// ---------------------------------------------------------------- compiling

GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const std::string& vs, const std::string& fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        error = std::string("shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

// ---------------------------------------------------------------- variants

std::string GlPrograms::vertexSource(unsigned variant) { return defines(variant) + kMeshVertex; }
std::string GlPrograms::fragmentSource(unsigned variant) { return defines(variant) + kMeshFragment; }

unsigned GlPrograms::variantFor(bool unlit, bool doubleSided, bool sceneFog, bool textured, bool coverage) {
    unsigned v = 0;
    if (!unlit) v |= kVariantLit | (doubleSided ? kVariantTwoSided : 0u) | (sceneFog ? kVariantFog : 0u);
    if (coverage) v |= kVariantCoverage;
    else if (textured) v |= kVariantTexture;
    return v;
}

bool GlPrograms::init(bool desktopGl, std::string& error) {
    header_ = desktopGl ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    sky_.id = link(header_ + kSkyVertex, header_ + kSkyFragment, error);
    if (!sky_.id) return false;
    auto u = [&](const char* name) { return glGetUniformLocation(sky_.id, name); };
    sky_.viewProj = u("uViewProj");
    sky_.top = u("uTop");
    sky_.horizon = u("uHorizon");
    sky_.bottom = u("uBottom");
    return true;
}

unsigned GlPrograms::compileProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) const {
    return link(header_ + vertexSource, header_ + fragmentSource, error);
}

GlPrograms::~GlPrograms() {
    for (GlMeshProgram& p : meshes_)
        if (p.id) glDeleteProgram(p.id);
    if (sky_.id) glDeleteProgram(sky_.id);
}

GlMeshProgram* GlPrograms::mesh(unsigned variant) {
    variant &= kVariantCount - 1;
    GlMeshProgram& p = meshes_[variant];
    if (p.id) return &p;
    if (failed_[variant]) return nullptr;
    std::string error;
    p.id = link(header_ + vertexSource(variant), header_ + fragmentSource(variant), error);
    if (!p.id) {
        failed_[variant] = true;
        log::error("renderer: shader variant " + std::to_string(variant) + ": " + error);
        return nullptr;
    }
    auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.model = u("uModel");
    p.viewProj = u("uViewProj");
    p.normalMat = u("uNormalMat");
    p.color = u("uColor");
    p.emissive = u("uEmissive");
    p.tex = u("uTex");
    p.lightDir = u("uLightDir");
    p.sunColor = u("uSunColor");
    p.ambient = u("uAmbient");
    p.fogColor = u("uFogColor");
    p.fogRange = u("uFogRange");
    p.camPos = u("uCamPos");
    if (p.tex >= 0) {
        glUseProgram(p.id);
        glUniform1i(p.tex, 0);
    }
    return &p;
}

}  // namespace engine
