// Sections: set-up · GPU resources · frame · the camera pass (view, opaque meshes, sky, blended
// things) · drawing meshes and texts · canvases · GUI and present
//
// Our world is left-handed with +z forward. Camera::viewMatrix flips z so that GL sees its usual
// right-handed view looking down -z; x and y are untouched, so the picture is not mirrored and the
// models' outward faces, clockwise as seen from outside (see docs/assets.md), stay clockwise on screen:
// front faces are GL_CW.
//
// The camera pass draws what a software rasteriser (and a phone's GPU) pays least for: opaque
// surfaces nearest first, so that the depth test turns away what they hide before it is shaded; the
// sky last of the opaque things, on the far plane, only where nothing stands; then the blended things
// back to front. Large meshes (the terrain) are cut into chunks at upload, each culled and sorted on
// its own. docs/rendering.md has the reasons and the measurements.
#include "engine/render/GlRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstring>
#include <deque>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/CoveredRows.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GlParticles.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/GlStaticPicture.h"
#include "engine/render/GlStillBackground.h"
#include "engine/render/GroundRows.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshChunks.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MipChain.h"
#include "engine/render/Particles.h"
#include "engine/render/PreparedFontAtlases.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyDome.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

struct Vertex {
    float pos[3];
    float normal[3];
    float color[4];
    float uv[2];
};

void setVertexLayout() {
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

// The attributes of a packed mesh (MeshPacking.h); one left out reads as a constant (see drawInstance).
void setMeshLayout(const MeshLayout& layout) {
    const GLsizei stride = static_cast<GLsizei>(layout.stride());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_SHORT, GL_TRUE, stride, reinterpret_cast<void*>(12));
    std::size_t at = 20;
    if (layout.colors) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_SHORT, GL_TRUE, stride, reinterpret_cast<void*>(at));
        at += 8;
    } else {
        glDisableVertexAttribArray(2);
    }
    if (layout.uvs) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at));
    } else {
        glDisableVertexAttribArray(3);
    }
}

glm::mat4 modelMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position());
    m = m * glm::mat4_cast(t.rotation());
    return glm::scale(m, t.lossyScale());
}

const Material& defaultMaterial() {
    static const Material m;
    return m;
}

bool isBlended(const Material& mat, const Vec4& tint) { return mat.transparent || mat.additive || mat.color.w * tint.w < 1.0f; }

constexpr int kFontEmPixels = 64;

// Depth clears take the stencil (unused) along: a depth-only clear of a combined depth-stencil buffer
// must keep the stencil bits, which a software rasteriser does pixel by pixel instead of filling.
constexpr GLbitfield kDepthClear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

}  // namespace

// ---------------------------------------------------------------- set-up

struct GlRenderer::Impl {
    // A run of a mesh's triangles that lie together, with their bounds (in the mesh's space), and the
    // smaller runs it is made of, for leaving out what lies hidden under opaque boxes.
    using Chunk = MeshRun;
    struct GpuMesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
        const Mesh* mesh = nullptr;
        std::size_t sourceSize = 0;
        std::vector<Chunk> chunks;    // empty: drawn whole
        MeshLayout layout;
        std::vector<Chunk> pieces;    // of the chunks, in order
        bool box = false;             // exactly its bounding box (isClosedBox)
        std::shared_future<HeightField> ground;   // of a large mesh, which may be one (the terrain)
    };
    struct GpuTexture {
        GLuint id = 0;
        const Texture* texture = nullptr;
    };
    struct Font {
        FontAtlas atlas;
        GLuint texture = 0;
        bool ok = false;
        bool tried = false;
    };
    // What the camera pass knows of a mesh renderer it draws.
    struct Instance {
        MeshRenderer* renderer;
        const Material* material;
        const GpuMesh* mesh;
        glm::mat4 model;
        bool mirrored;                // a mirroring scale turns the winding round
    };
    // One opaque draw: a whole mesh or one of its chunks.
    struct OpaqueDraw {
        float depth;                  // along the camera's forward axis
        std::size_t instance;
        GLint first;
        GLsizei count;
    };
    // One blended thing, drawn farthest first. Whatever is drawn blended joins this queue with its
    // depth and its kind, so that all of them interleave by distance.
    enum class BlendedKind { Mesh, Text, Particle };
    struct BlendedDraw {
        float depth;
        BlendedKind kind;
        std::size_t instance;         // Mesh: into instances; Particle: into visibleParticles
        TextMesh* text;               // Text
    };
    // The camera being drawn.
    struct View {
        glm::mat4 viewProj{1.0f};
        Vec3 position{0}, forward{0, 0, 1};
        Frustum frustum{};
        const RenderSettings* settings = nullptr;
        unsigned serial = 0;          // tells programs whose camera uniforms they hold
        bool world = true;            // false for the canvases' pixel projection
        GLint x = 0, y = 0;           // its rectangle of the screen, in pixels
        GLsizei width = 0, height = 0;
        bool partial = false;         // the rectangle is not the whole screen (scissored)
        bool clipped = false;         // drawn only inside clip (x, y, width, height), scissored
        std::array<GLint, 4> clip{};
    };

    GlPrograms programs;
    CoveredRows coveredRows;          // what the camera's opaque boxes cover
    std::vector<OpaqueDraw> shown;    // leaveOutHidden's scratch
    GLuint skyVao = 0, skyVbo = 0, skyIbo = 0;
    SkyDome skyDome;                  // the dome's corners and triangles, two to each of its quads
    std::vector<std::uint16_t> skyShown;   // this view's quads of the dome, sent again each frame
    GLuint streamVao = 0, streamVbo = 0;
    std::deque<GpuMesh> meshes;       // a deque: the camera pass holds pointers while it uploads more
    std::vector<GpuTexture> textures;
    // Pictures of cameras' static layers, with the object id of their camera (a camera at a reused
    // address is another camera).
    struct Picture {
        const Camera* camera = nullptr;
        std::uint64_t cameraObject = 0;
        std::unique_ptr<GlStaticPicture> picture;
    };
    std::vector<Picture> pictures;
    // The still part of a camera's picture (the idle main menu's), and this frame's cameras by depth.
    GlStillBackground still;
    std::vector<GlStillBackground::Draw> stillDraws;
    std::vector<bool> stillMask;      // which of the opaque draws, in their order, are in it
    std::vector<std::array<GLint, 4>> regions;   // the rectangles that changed, and each draw's
    std::vector<std::array<GLint, 4>> drawRects, blendedRects;
    std::vector<bool> inRegion;       // which of them reach the rectangle being drawn
    std::vector<bool> blendedStill, blendedInRegion;   // the same for the blended queue
    std::vector<bool> stillScratch;
    int framesFromStill = 0;          // frames drawn from it so far (tests)
    std::vector<const Camera*> frameCameras;
    int maxTextureSize = 0;
    Font fonts[2];                    // regular, bold; rasterised when a text first needs them
    std::vector<Vertex> streamVerts;
    std::vector<GlyphQuad> glyphs;
    std::vector<Instance> instances;
    std::vector<OpaqueDraw> opaque;
    std::vector<BlendedDraw> blended;
    // The particles the camera sees; a run of them between other blended things is one draw.
    GlParticles particles;
    const Particles* particleStore = nullptr;
    ParticleView particleView;
    std::vector<VisibleParticle> visibleParticles;
    std::vector<const VisibleParticle*> particleOrder;
    View view;
    unsigned viewSerial = 0;
    GlMeshProgram* bound = nullptr;

    int width = 0, height = 0;
    bool skipFrame = false;
    bool screenCleared = false;       // this frame's clear to black is done, or not needed
    // Depth clears left out because their camera wrote no depth (x, y, width, height): a later
    // camera that keeps the depth buffer as it finds it has them done first.
    std::vector<std::array<GLint, 4>> depthClearsOwed;
    int drawCalls = 0, lastDrawCalls = 0;
    bool captureRequested = false;
    bool captured = false;
    int capturedWidth = 0, capturedHeight = 0;
    std::vector<std::uint8_t> capturedRgb;

    ~Impl() {
        for (auto& m : meshes) {
            glDeleteBuffers(1, &m.vbo);
            glDeleteVertexArrays(1, &m.vao);
        }
        for (auto& t : textures) glDeleteTextures(1, &t.id);
        for (auto& f : fonts)
            if (f.texture) glDeleteTextures(1, &f.texture);
        if (streamVbo) glDeleteBuffers(1, &streamVbo);
        if (streamVao) glDeleteVertexArrays(1, &streamVao);
        if (skyIbo) glDeleteBuffers(1, &skyIbo);
        if (skyVbo) glDeleteBuffers(1, &skyVbo);
        if (skyVao) glDeleteVertexArrays(1, &skyVao);
    }

    const GpuMesh* upload(Mesh& mesh);
    GLuint upload(Texture& texture);
    const Font& font(bool bold);

    void clearScreen();
    // The camera pass, in its order.
    void beginView(World& world, Camera& camera, GLint vx, GLint vy, GLsizei vw, GLsizei vh);
    void beginOpaqueState();
    void clearView(World& world, Camera& camera, bool writesDepth, GLint vx, GLint vy, GLsizei vw, GLsizei vh);
    void collect(World& world, Camera& camera, const std::vector<MeshRenderer*>& visible, int staticLayers);
    void collectMeshes(const std::vector<MeshRenderer*>& visible, int skipLayers);
    GlStaticPicture* staticPicture(World& world, Camera& camera, int layers);
    bool takePicture(World& world, GlStaticPicture& picture, std::vector<GlStaticPicture::Item> items,
                     const GlStaticPicture::Look& look, int width, int height);
    void drawPicture(const GlStaticPicture& picture);
    void leaveOutHidden(const Camera& camera);
    GlStillBackground::Plan planStill(World& world, const Camera& camera, bool partial);
    void sortOpaque();
    bool changedRegions();
    void enterRegion(const std::array<GLint, 4>& region);
    // The opaque draws, or only those that are (or are not) in the still picture.
    void drawOpaque(const std::vector<bool>* still = nullptr, bool inPicture = false);
    void drawSky(const Camera& camera);
    void sortBlended();
    // The blended queue, sorted farthest first (sortBlended), or only the things that are (or are not) marked.
    void drawBlended(const std::vector<bool>* only = nullptr, bool marked = true);
    void uploadParticles();

    GlMeshProgram* use(unsigned variant);
    void drawInstance(const Instance& in, GLint first, GLsizei count);
    void drawText(TextMesh& t);
    void drawStream(GLenum mode);
    void pushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Vec4& color);

    // Canvases: quads gather into one stream until the texture or the blending changes.
    struct CanvasBatch {
        GLuint texture = 0;
        unsigned variant = 0;
        bool blend = true;
    };
    CanvasBatch canvasBatch;
    void canvasQuads(const CanvasBatch& batch);
    void flushCanvas();
    void drawCanvasTree(GameObject& object, const Canvas& canvas);
    void drawCanvasLayer(World& world, bool overlays);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::prepareFonts() { prepareFontAtlases({fontPath(false), fontPath(true)}, kFontEmPixels); }

std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
    bool desktop = gl::isDesktop();
    int version = gl::version();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = std::string("OpenGL ") + (desktop ? "3.3" : "ES 3.0") + " is needed, the context offers " +
                std::to_string(version / 10) + "." + std::to_string(version % 10);
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& g = *r->impl_;
    if (!g.programs.init(desktop, error)) return nullptr;
    // The plainest variant must compile here, so that a context that cannot run our shaders is
    // refused at start rather than drawing nothing.
    if (!g.programs.mesh(0)) {
        error = "the mesh shader does not compile on this context (see the log)";
        return nullptr;
    }

    g.skyDome = makeSkyDome();
    const SkyDome& dome = g.skyDome;
    glGenVertexArrays(1, &g.skyVao);
    glGenBuffers(1, &g.skyVbo);
    glGenBuffers(1, &g.skyIbo);
    glBindVertexArray(g.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.directions.size() * sizeof(Vec3)), dome.directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.skyIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.indices.size() * sizeof(std::uint16_t)), nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
    glGenVertexArrays(1, &g.streamVao);
    glGenBuffers(1, &g.streamVbo);
    glBindVertexArray(g.streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.streamVbo);
    setVertexLayout();
    glBindVertexArray(0);

    glBindTexture(GL_TEXTURE_2D, 0);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
        return nullptr;
    }
    return r;
}

// ---------------------------------------------------------------- GPU resources

namespace {
// A mipmapped, edge-clamped texture of tightly packed bytes (channels a pixel: GL_RED 1, GL_RGBA 4),
// left bound. A power-of-two texture's levels are computed here (MipChain.h says why); any other
// goes to the driver.
GLuint makeTexture(GLint internalFormat, GLenum format, int channels, int width, int height, const std::uint8_t* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    const bool ownLevels = halvesEvenly(width, height);
    if (ownLevels) {
        std::vector<std::uint8_t> level;
        for (int n = 1; width > 1 || height > 1; ++n) {
            level = halveImage(n == 1 ? pixels : level.data(), width, height, channels);
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            glTexImage2D(GL_TEXTURE_2D, n, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, level.data());
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!ownLevels) glGenerateMipmap(GL_TEXTURE_2D);
    return id;
}
}  // namespace

// Texts need the atlases; without the fonts the game still runs, only its texts are missing. Each
// is uploaded on first use, taken from the ones rasterised while the window opened
// (PreparedFontAtlases.h) or rasterised here.
const GlRenderer::Impl::Font& GlRenderer::Impl::font(bool bold) {
    Font& f = fonts[bold ? 1 : 0];
    if (f.tried) return f;
    f.tried = true;
    std::string why;
    const std::string path = fontPath(bold);
    bool loaded = false;
    if (auto ahead = takePreparedFontAtlas(path, kFontEmPixels)) {
        f.atlas = std::move(ahead->atlas);
        loaded = ahead->ok;
        why = ahead->error;
    } else {
        loaded = f.atlas.load(path, kFontEmPixels, why);
    }
    if (!loaded) {
        log::warning("texts will not be drawn: " + why);
        return f;
    }
    f.texture = makeTexture(GL_R8, GL_RED, 1, f.atlas.width(), f.atlas.height(), f.atlas.coverage().data());
    f.atlas.releaseCoverage();   // the GPU has it now
    f.ok = true;
    return f;
}

const GlRenderer::Impl::GpuMesh* GlRenderer::Impl::upload(Mesh& mesh) {
    // The handle is an index into this renderer's table, checked against the mesh so that a handle
    // left by another renderer (or a mesh at a reused address) is never trusted.
    std::size_t index = mesh.gpuHandle;
    if (index > 0 && index <= meshes.size() && meshes[index - 1].mesh == &mesh &&
        meshes[index - 1].sourceSize == mesh.positions.size())
        return &meshes[index - 1];
    if (mesh.positions.empty()) return nullptr;
    const std::size_t n = mesh.positions.size();
    // Packed while the scene was built, or now.
    PackedMesh packed = mesh.packed && mesh.packed->sourceSize == n ? std::move(*mesh.packed) : packMesh(mesh);
    mesh.packed.reset();
    GpuMesh g;
    g.mesh = &mesh;
    g.sourceSize = n;
    g.count = static_cast<GLsizei>(n);
    g.layout = packed.layout;
    g.box = packed.box;
    g.chunks = std::move(packed.chunks);
    g.pieces = std::move(packed.pieces);
    g.ground = std::move(packed.ground);
    const std::vector<std::uint8_t>& bytes = packed.bytes;
    const bool haveNormals = mesh.normals.size() == n;
    const bool flat = packed.flatNormals;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    setMeshLayout(g.layout);
    glBindVertexArray(0);
    // Flat normals are only the renderer's, and made again from the positions if a mesh goes up a
    // second time: the driver has them now (0.7 MB for the terrain). Positions and colours stay, for
    // the colliders, the map's picture and another renderer.
    if (haveNormals && flat && n % 3 == 0) std::vector<Vec3>().swap(mesh.normals);
    meshes.push_back(std::move(g));
    mesh.gpuHandle = meshes.size();
    return &meshes.back();
}

GLuint GlRenderer::Impl::upload(Texture& tex) {
    std::size_t index = tex.gpuHandle;
    if (index > 0 && index <= textures.size() && textures[index - 1].texture == &tex) return textures[index - 1].id;
    if (tex.width <= 0 || tex.height <= 0 || tex.rgba.size() < static_cast<std::size_t>(tex.width) * tex.height * 4) return 0;
    // Rows go up bottom first, so texture coordinate (0, 0) is the image's bottom-left corner.
    std::vector<std::uint8_t> flipped(tex.rgba.size());
    const std::size_t row = static_cast<std::size_t>(tex.width) * 4;
    for (int y = 0; y < tex.height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row], &tex.rgba[static_cast<std::size_t>(tex.height - 1 - y) * row], row);
    GpuTexture g;
    g.texture = &tex;
    g.id = makeTexture(GL_RGBA8, GL_RGBA, 4, tex.width, tex.height, flipped.data());
    textures.push_back(g);
    tex.gpuHandle = textures.size();
    return g.id;
}

// ---------------------------------------------------------------- frame

int GlRenderer::lastDrawCalls() const { return impl_->lastDrawCalls; }

int GlRenderer::framesFromStillPicture() const { return impl_->framesFromStill; }

bool GlRenderer::compilesVariant(unsigned variant) { return variant < kVariantCount && impl_->programs.mesh(variant); }

unsigned GlRenderer::glTexture(Texture& texture) { return impl_->upload(texture); }

void GlRenderer::beginFrame(World& world) {
    Impl& g = *impl_;
    g.width = world.device().screenWidth;
    g.height = world.device().screenHeight;
    g.skipFrame = g.width <= 0 || g.height <= 0;   // minimised
    g.drawCalls = 0;
    g.bound = nullptr;
    g.screenCleared = false;
    g.depthClearsOwed.clear();
    if (g.skipFrame) return;
    const std::vector<Camera*>& cameras = world.render().camerasByDepth();
    g.frameCameras.assign(cameras.begin(), cameras.end());
    glViewport(0, 0, g.width, g.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xff);
    glClearStencil(0);
}

// The screen starts black where no camera draws. The clear waits for the first camera: one that
// covers the whole screen and fills it (a sky or a solid colour) makes it needless, which spares a
// software rasteriser a fill of the whole colour and depth buffer.
void GlRenderer::Impl::clearScreen() {
    if (screenCleared) return;
    screenCleared = true;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
}

// ---------------------------------------------------------------- the camera pass

void GlRenderer::drawCamera(World& world, Camera& cam, const std::vector<MeshRenderer*>& visible) {
    Impl& g = *impl_;
    if (g.skipFrame) return;
    // The camera's own rectangle of the screen; clears stay inside it too.
    const GLint vx = static_cast<GLint>(std::lround(cam.rect.x * float(g.width)));
    const GLint vy = static_cast<GLint>(std::lround(cam.rect.y * float(g.height)));
    const GLsizei vw = std::max(1, cam.pixelWidth()), vh = std::max(1, cam.pixelHeight());
    const bool partial = vx != 0 || vy != 0 || vw != g.width || vh != g.height;
    const bool fills = cam.clearFlags == CameraClear::Skybox || cam.clearFlags == CameraClear::SolidColor;
    if (!g.screenCleared && !partial && fills) g.screenCleared = true;   // this camera's clear and sky cover it all
    g.clearScreen();

    // A map's ground comes from its picture (taken, or taken again, before this camera's pass).
    const int staticLayers = cam.staticLayers.value & cam.cullingMask;
    GlStaticPicture* picture = staticLayers ? g.staticPicture(world, cam, staticLayers) : nullptr;

    g.beginView(world, cam, vx, vy, vw, vh);
    g.collect(world, cam, visible, picture ? staticLayers : 0);
    const bool writesDepth = !g.opaque.empty() || picture;
    g.leaveOutHidden(cam);
    g.sortOpaque();
    g.sortBlended();   // once: the still picture's marks and every blended pass use this order
    using Plan = GlStillBackground::Plan;
    Plan plan = picture ? Plan::Draw : g.planStill(world, cam, partial);
    if (plan == Plan::Take && !g.still.beginTake(g.programs, g.width, g.height)) {
        log::warning("every frame is drawn whole: this context cannot keep a still picture in a framebuffer");
        g.still.disable();
        plan = Plan::Draw;
    }
    if (plan == Plan::Take) {
        // The still draws and the sky alone, kept; then the frame as always, from its clear.
        g.clearView(world, cam, writesDepth, vx, vy, vw, vh);
        g.drawOpaque(&g.stillMask, true);
        if (cam.clearFlags == CameraClear::Skybox) g.drawSky(cam);
        g.drawBlended(&g.blendedStill, true);
        g.still.capture(vx, vy);
        g.beginOpaqueState();
    }
    // From the picture, only the rectangles of the screen that what changed can reach are drawn
    // again, each with everything in it as always; the rest of the screen is the picture.
    if (plan == Plan::Restore && g.changedRegions()) {
        ++g.framesFromStill;
        // One rectangle, which every pixel of is drawn again (as in a whole frame: a sky or a mesh
        // on each), is left out of the picture's pass.
        g.still.restore(vx, vy, g.regions.size() == 1 ? g.regions[0].data() : nullptr);
        g.bound = nullptr;
        for (const std::array<GLint, 4>& r : g.regions) {
            g.beginOpaqueState();
            g.enterRegion(r);
            g.clearView(world, cam, writesDepth, vx, vy, vw, vh);
            g.drawOpaque(&g.inRegion, true);
            if (cam.clearFlags == CameraClear::Skybox) g.drawSky(cam);
            g.drawBlended(&g.blendedInRegion, true);
        }
        g.view.clipped = false;
        glDisable(GL_SCISSOR_TEST);
    } else {
        g.clearView(world, cam, writesDepth, vx, vy, vw, vh);
        g.drawOpaque();
        if (picture) g.drawPicture(*picture);
        if (cam.clearFlags == CameraClear::Skybox) g.drawSky(cam);
        g.drawBlended();
    }

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    if (partial) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, g.width, g.height);
    }
}

void GlRenderer::Impl::beginView(World& world, Camera& cam, GLint vx, GLint vy, GLsizei vw, GLsizei vh) {
    glViewport(vx, vy, vw, vh);
    view.x = vx;
    view.y = vy;
    view.width = vw;
    view.height = vh;
    view.partial = vx != 0 || vy != 0 || vw != width || vh != height;
    view.clipped = false;
    if (view.partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    const Transform& ct = cam.transform();
    view.viewProj = cam.projectionMatrix() * cam.viewMatrix();
    view.position = ct.position();
    view.forward = ct.forward();
    view.frustum = Frustum::of(cam);
    view.settings = &world.renderSettings();
    view.serial = ++viewSerial;
    view.world = true;
    beginOpaqueState();
}

// What an opaque pass draws with: depth tested and written, no blending, back faces culled.
void GlRenderer::Impl::beginOpaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
}

// The camera's clear, once its draws are known. A depth clear for a pass that writes no depth (only
// blended things, which never write it) would leave every pixel at the far plane, where each of them
// passes the depth test anyway: it is left out, with the test off, and owed to a later camera that
// keeps the depth buffer as it finds it. That spares a software rasteriser a fill of the screen's
// depth for an overlay camera such as the HUD's.
void GlRenderer::Impl::clearView(World& world, Camera& cam, bool writesDepth, GLint vx, GLint vy, GLsizei vw, GLsizei vh) {
    if (cam.clearFlags == CameraClear::Nothing && !depthClearsOwed.empty()) {
        glEnable(GL_SCISSOR_TEST);
        for (const auto& r : depthClearsOwed) {
            glScissor(r[0], r[1], r[2], r[3]);
            glClear(kDepthClear);
        }
        depthClearsOwed.clear();
        glScissor(vx, vy, vw, vh);
        if (vx == 0 && vy == 0 && vw == width && vh == height) glDisable(GL_SCISSOR_TEST);
    }
    switch (cam.clearFlags) {
        // The sky fills what the meshes leave, after them: only the depth needs clearing first. An
        // orthographic camera's sky is the one colour straight ahead of it.
        case CameraClear::Skybox:
            if (cam.orthographic) {
                const Vec3 c = skyColour(world.renderSettings(), cam.transform().forward());
                glClearColor(c.x, c.y, c.z, 1);
                glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
            } else {
                glClear(kDepthClear);
            }
            break;
        case CameraClear::SolidColor:
            glClearColor(cam.backgroundColor.x, cam.backgroundColor.y, cam.backgroundColor.z, cam.backgroundColor.w);
            glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
            break;
        case CameraClear::Depth:
            if (writesDepth) {
                glClear(kDepthClear);
            } else {
                depthClearsOwed.push_back({vx, vy, vw, vh});
                glDisable(GL_DEPTH_TEST);
            }
            break;
        case CameraClear::Nothing: break;
    }
}

// Sorts the camera's visible renderers into opaque draws (whole meshes or their chunks inside the
// view) and the blended queue, and adds the 3D texts the camera sees to the queue; renderers on the
// static layers come from the camera's picture instead.
void GlRenderer::Impl::collect(World& world, Camera& cam, const std::vector<MeshRenderer*>& visible, int staticLayers) {
    collectMeshes(visible, staticLayers);
    for (TextMesh* t : world.render().textMeshes()) {
        int layer = t->gameObject().layer;
        if (t->text.empty() || layer < 0 || layer > 31 || !(cam.cullingMask & static_cast<int>(1u << layer))) continue;
        blended.push_back({glm::dot(t->transform().position() - view.position, view.forward), BlendedKind::Text, 0, t});
    }
    const Particles& store = world.render().particles();
    particleStore = &store;
    if (store.size() > 0) {
        particleView = ParticleView::of(cam, *view.settings);
        store.collect(particleView, visibleParticles);
        for (std::size_t i = 0; i < visibleParticles.size(); ++i)
            blended.push_back({visibleParticles[i].depth, BlendedKind::Particle, i, nullptr});
    }
}

// The meshes alone, leaving out the renderers on skipLayers.
void GlRenderer::Impl::collectMeshes(const std::vector<MeshRenderer*>& visible, int skipLayers) {
    instances.clear();
    opaque.clear();
    blended.clear();
    visibleParticles.clear();
    for (MeshRenderer* r : visible) {
        if (skipLayers) {
            const int layer = r->gameObject().layer;
            if (layer >= 0 && layer < 32 && (skipLayers & static_cast<int>(1u << layer))) continue;
        }
        Mesh* mesh = r->mesh.get();
        if (!mesh) continue;
        const GpuMesh* gm = upload(*mesh);
        if (!gm) continue;
        glm::mat4 model = modelMatrix(r->transform());
        float det = glm::determinant(glm::mat3(model));
        if (!(std::fabs(det) > 1e-12f)) continue;   // squashed flat (or NaN): nothing to see
        const Material& mat = r->material ? *r->material.get() : defaultMaterial();
        const std::size_t index = instances.size();
        instances.push_back({r, &mat, gm, model, det < 0});
        auto depthOf = [&](const Bounds& b) { return glm::dot(Vec3(model * glm::vec4(b.center(), 1.0f)) - view.position, view.forward); };
        if (isBlended(mat, r->tint)) {
            blended.push_back({depthOf(mesh->bounds), BlendedKind::Mesh, index, nullptr});
        } else if (gm->chunks.empty()) {
            opaque.push_back({depthOf(mesh->bounds), index, 0, gm->count});
        } else {
            const glm::mat3 linear(model);
            for (const Chunk& c : gm->chunks) {
                Vec3 e = c.bounds.extents();
                Vec3 centre(model * glm::vec4(c.bounds.center(), 1.0f));
                if (!view.frustum.intersectsBox(centre, linear[0] * e.x, linear[1] * e.y, linear[2] * e.z)) continue;
                opaque.push_back({glm::dot(centre - view.position, view.forward), index, c.first, c.count});
            }
        }
    }
}

// ---------------------------------------------------------------- pictures of static layers

// The camera's picture of these layers, taken or taken again if what they hold changed; nullptr when
// the camera is not an orthographic one looking straight down, the layers hold nothing, or the
// context cannot draw into a texture (the camera then draws them as they are).
GlStaticPicture* GlRenderer::Impl::staticPicture(World& world, Camera& cam, int layers) {
    const Vec3 forward = cam.transform().forward();
    if (!cam.orthographic || !(cam.orthographicSize > 0) || !(forward.y < -0.9999f)) return nullptr;
    std::vector<GlStaticPicture::Item> items;
    for (MeshRenderer* r : world.render().renderers()) {
        const int layer = r->gameObject().layer;
        if (layer < 0 || layer > 31 || !(layers & static_cast<int>(1u << layer))) continue;
        const Mesh* mesh = r->mesh.get();
        if (!mesh || mesh->positions.empty()) continue;
        const Material& mat = r->material ? *r->material.get() : defaultMaterial();
        items.push_back({r, mesh, &mat, mesh->positions.size(), r->tint, mat.color, mat.emissive, modelMatrix(r->transform())});
    }
    if (items.empty()) return nullptr;
    const RenderSettings& rs = world.renderSettings();
    // The picture takes the fog as lit surfaces do; unlit and glowing ones, which have none or fade
    // to black, are drawn as they are.
    if (rs.fog)
        for (const GlStaticPicture::Item& it : items)
            if (it.material->unlit || it.material->additive) return nullptr;
    const GlStaticPicture::Look look{rs.sunDirection, rs.sunColor, rs.ambient, cam.backgroundColor};
    const GlStaticPicture::Area area = GlStaticPicture::areaOf(items);
    if (!maxTextureSize) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    int w = 0, h = 0;
    const float pixelsPerUnit = float(std::max(1, cam.pixelHeight())) / (2 * cam.orthographicSize);
    GlStaticPicture::sizeFor(area, pixelsPerUnit, std::min(maxTextureSize, 4096), w, h);

    const std::uint64_t id = cam.gameObject().instanceId();
    Picture* entry = nullptr;
    for (Picture& p : pictures)
        if (p.camera == &cam && p.cameraObject == id) entry = &p;
    if (!entry) {
        pictures.push_back({&cam, id, std::make_unique<GlStaticPicture>()});
        entry = &pictures.back();
    }
    GlStaticPicture& picture = *entry->picture;
    picture.unusedFrames = 0;
    // A picture a little sharper than needed stays (a window made smaller); a blurrier one does not.
    if (picture.width() >= w && picture.height() >= h && picture.width() * 3 <= w * 4 && picture.height() * 3 <= h * 4) {
        w = picture.width();
        h = picture.height();
    }
    if (picture.shows(items, look, w, h)) return &picture;
    if (!takePicture(world, picture, std::move(items), look, w, h)) {
        pictures.erase(pictures.begin() + (entry - pictures.data()));
        return nullptr;
    }
    return &picture;
}

// Draws the items from straight above, without fog, lit as the camera would light them, into the
// picture: opaque nearest (highest) first, then the blended ones.
bool GlRenderer::Impl::takePicture(World& world, GlStaticPicture& picture, std::vector<GlStaticPicture::Item> items,
                                   const GlStaticPicture::Look& look, int width, int height) {
    if (!picture.begin(width, height, look)) {
        log::warning("a camera's static layers are drawn as they are: this context cannot draw into a texture");
        return false;
    }
    const GlStaticPicture::Area area = GlStaticPicture::areaOf(items);
    RenderSettings unfogged = world.renderSettings();
    unfogged.fog = false;
    view.viewProj = GlStaticPicture::topDown(area);
    view.position = {(area.x0 + area.x1) * 0.5f, area.y1 + 1.0f, (area.z0 + area.z1) * 0.5f};
    view.forward = {0, -1, 0};
    // The whole area is in view: the planes of its box, a little outside it.
    const float m = 1.0f;
    view.frustum.planes[0] = {1, 0, 0, -(area.x0 - m)};
    view.frustum.planes[1] = {-1, 0, 0, area.x1 + m};
    view.frustum.planes[2] = {0, 1, 0, -(area.y0 - m)};
    view.frustum.planes[3] = {0, -1, 0, area.y1 + m};
    view.frustum.planes[4] = {0, 0, 1, -(area.z0 - m)};
    view.frustum.planes[5] = {0, 0, -1, area.z1 + m};
    view.settings = &unfogged;
    view.serial = ++viewSerial;
    view.world = true;
    beginOpaqueState();
    std::vector<MeshRenderer*> renderers;
    renderers.reserve(items.size());
    for (const GlStaticPicture::Item& it : items) renderers.push_back(it.renderer);
    collectMeshes(renderers, 0);
    drawOpaque();
    sortBlended();
    drawBlended();
    glFrontFace(GL_CCW);
    picture.finish(std::move(items), look, area);
    view.settings = nullptr;
    return true;
}

// The picture on its ground grid, unlit (its light is in it), with the scene's fog from this camera.
void GlRenderer::Impl::drawPicture(const GlStaticPicture& picture) {
    const RenderSettings& rs = *view.settings;
    GlMeshProgram* p = use(kVariantTexture | (rs.fog ? unsigned(kVariantFog) : 0u));
    if (!p) return;
    const glm::mat4 identity(1.0f);
    const Vec4 white{1, 1, 1, 1};
    const Vec3 none{0, 0, 0};
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniform4fv(p->color, 1, &white.x);
    glUniform3fv(p->emissive, 1, &none.x);
    if (p->fogColor >= 0) glUniform3fv(p->fogColor, 1, &rs.fogColor.x);
    glDisable(GL_CULL_FACE);
    picture.drawGround();
    ++drawCalls;
}

// Leaves out what lies wholly behind the faces of the opaque boxes the camera draws (the ground under
// a menu's apron): the depth test would turn every pixel of it away, but a software rasteriser visits
// each all the same. A chunk that boxes may hide a part of, or that the frustum's sides cut, is looked
// at piece by piece, and what is left of it is drawn in runs of its pieces: the rasteriser's setup
// on the main thread pays for every triangle sent, in view or not. The boxes' cover is kept for the
// sky.
void GlRenderer::Impl::leaveOutHidden(const Camera& cam) {
    coveredRows.begin(view.viewProj, view.position, view.width, view.height);
    if (cam.orthographic) return;   // the eye is a direction: no box is seen from a point
    for (const OpaqueDraw& d : opaque) {
        const Instance& in = instances[d.instance];
        if (!in.mesh->box || d.first != 0 || d.count != in.mesh->count) continue;
        const Bounds& b = in.mesh->mesh->bounds;
        coveredRows.addBox(glm::scale(glm::translate(in.model, b.center()), b.max - b.min));
    }
    // Whether the frustum holds all of a box, some of it, or none of it.
    enum class InView { All, Some, None };
    auto inView = [&](const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) {
        InView seen = InView::All;
        for (const Vec4& pl : view.frustum.planes) {
            const Vec3 n(pl);
            const float dist = glm::dot(n, c) + pl.w;
            const float radius = std::fabs(glm::dot(n, ax)) + std::fabs(glm::dot(n, ay)) + std::fabs(glm::dot(n, az));
            if (dist + radius < 0) return InView::None;
            if (dist - radius < 0) seen = InView::Some;
        }
        return seen;
    };
    auto look = [&](const Instance& in, const Bounds& b, bool& hidden) {
        const glm::mat3 linear(in.model);
        const Vec3 e = b.extents();
        const Vec3 centre(in.model * glm::vec4(b.center(), 1.0f));
        const Vec3 ax = linear[0] * e.x, ay = linear[1] * e.y, az = linear[2] * e.z;
        const InView seen = inView(centre, ax, ay, az);
        hidden = seen == InView::None || coveredRows.hides(centre, ax, ay, az);
        return seen;
    };
    auto hidden = [&](const Instance& in, const Bounds& b) {
        bool h = false;
        look(in, b, h);
        return h;
    };
    shown.clear();
    for (const OpaqueDraw& d : opaque) {
        const Instance& in = instances[d.instance];
        const GpuMesh& m = *in.mesh;
        if (m.box) {
            shown.push_back(d);   // the covering boxes themselves
            continue;
        }
        if (m.chunks.empty()) {
            if (!hidden(in, m.mesh->bounds)) shown.push_back(d);
            continue;
        }
        const auto chunk = std::lower_bound(m.chunks.begin(), m.chunks.end(), d.first,
                                            [](const Chunk& c, GLint first) { return c.first < first; });
        if (chunk == m.chunks.end() || chunk->first != d.first) continue;
        bool chunkHidden = false;
        // A chunk wholly in view with no box about is drawn whole; one that the frustum's sides cut,
        // or that boxes may hide a part of, piece by piece.
        if (look(in, chunk->bounds, chunkHidden) == InView::All && coveredRows.empty()) {
            shown.push_back(d);
            continue;
        }
        if (chunkHidden) continue;
        OpaqueDraw run = d;
        run.count = 0;
        for (std::uint32_t i = chunk->firstPiece; i < chunk->firstPiece + chunk->pieceCount; ++i) {
            const Chunk& piece = m.pieces[i];
            if (hidden(in, piece.bounds)) {
                if (run.count) shown.push_back(run);
                run.count = 0;
                continue;
            }
            if (!run.count) run.first = piece.first;
            run.count += piece.count;
        }
        if (run.count) shown.push_back(run);
    }
    opaque.swap(shown);
    blended.erase(std::remove_if(blended.begin(), blended.end(),
                                 [&](const BlendedDraw& q) {
                                     if (q.kind != BlendedKind::Mesh) return false;
                                     const Instance& in = instances[q.instance];
                                     return hidden(in, in.mesh->mesh->bounds);
                                 }),
                  blended.end());
}

void GlRenderer::Impl::sortOpaque() {
    // Nearest first: what they cover fails the depth test before it is shaded.
    std::stable_sort(opaque.begin(), opaque.end(), [](const OpaqueDraw& a, const OpaqueDraw& b) { return a.depth < b.depth; });
}

void GlRenderer::Impl::drawOpaque(const std::vector<bool>* still, bool inPicture) {
    for (std::size_t i = 0; i < opaque.size(); ++i)
        if (!still || (*still)[i] == inPicture) drawInstance(instances[opaque[i].instance], opaque[i].first, opaque[i].count);
}

// The rectangles of the screen (regions: x0, y0, x1, y1, apart from each other) that this frame's
// changed opaque draws, its blended meshes that are not still and its 3D texts may reach, from their
// bounds with two pixels to spare, and the screen rectangle of every draw (drawRects, blendedRects;
// the whole view where it is not known); false when they cover most of the view or are not known
// (particles, a changed draw through the eye's plane), and the camera is drawn whole.
bool GlRenderer::Impl::changedRegions() {
    const std::array<GLint, 4> whole{view.x, view.y, view.x + view.width, view.y + view.height};
    // The screen rectangle of a box; false when it reaches behind the eye.
    auto rectOf = [&](const glm::mat4& model, const Bounds& b, std::array<GLint, 4>& r) {
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner{(k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z};
            const glm::vec4 c = view.viewProj * (model * glm::vec4(corner, 1.0f));
            if (!(c.w > 1e-4f)) return false;
            minX = std::min(minX, c.x / c.w), maxX = std::max(maxX, c.x / c.w);
            minY = std::min(minY, c.y / c.w), maxY = std::max(maxY, c.y / c.w);
        }
        auto px = [&](float ndc, GLint origin, GLsizei size) {
            return origin + static_cast<GLint>(std::clamp((ndc * 0.5f + 0.5f) * float(size), -4.0f, float(size) + 4.0f));
        };
        r = {std::max(whole[0], px(minX, view.x, view.width) - 2), std::max(whole[1], px(minY, view.y, view.height) - 2),
             std::min(whole[2], px(maxX, view.x, view.width) + 3), std::min(whole[3], px(maxY, view.y, view.height) + 3)};
        return true;
    };
    regions.clear();
    bool known = true;
    auto add = [&](const std::array<GLint, 4>& r, bool changed) {
        if (changed && r[0] < r[2] && r[1] < r[3]) regions.push_back(r);
    };
    drawRects.resize(opaque.size());
    for (std::size_t i = 0; i < opaque.size(); ++i) {
        const Instance& in = instances[opaque[i].instance];
        // A run of a large mesh's triangles by the bounds of the chunk it lies in.
        const Bounds* bounds = &in.mesh->mesh->bounds;
        const std::vector<Chunk>& chunks = in.mesh->chunks;
        const auto after = std::upper_bound(chunks.begin(), chunks.end(), opaque[i].first,
                                            [](GLint first, const Chunk& c) { return first < c.first; });
        if (after != chunks.begin()) bounds = &std::prev(after)->bounds;
        if (!rectOf(in.model, *bounds, drawRects[i])) {
            drawRects[i] = whole;
            known = known && stillMask[i];
        }
        add(drawRects[i], !stillMask[i]);
    }
    blendedRects.resize(blended.size());
    for (std::size_t i = 0; i < blended.size(); ++i) {
        const BlendedDraw& q = blended[i];
        if (q.kind == BlendedKind::Particle) return false;
        bool seen = false;
        if (q.kind == BlendedKind::Mesh) {
            seen = rectOf(instances[q.instance].model, instances[q.instance].mesh->mesh->bounds, blendedRects[i]);
        } else {
            const Font& f = font(q.text->bold);
            glyphs.clear();
            if (f.ok) f.atlas.layout(q.text->text, q.text->anchor, glyphs);
            Bounds b{{1e30f, 1e30f, 0}, {-1e30f, -1e30f, 0}};
            const float cs = q.text->characterSize;
            for (const GlyphQuad& g : glyphs) {
                b.min.x = std::min(b.min.x, std::min(g.x0, g.x1) * cs), b.max.x = std::max(b.max.x, std::max(g.x0, g.x1) * cs);
                b.min.y = std::min(b.min.y, std::min(g.y0, g.y1) * cs), b.max.y = std::max(b.max.y, std::max(g.y0, g.y1) * cs);
            }
            seen = glyphs.empty() ? (blendedRects[i] = {0, 0, 0, 0}, true) : rectOf(modelMatrix(q.text->transform()), b, blendedRects[i]);
        }
        if (!seen) {
            blendedRects[i] = whole;
            known = known && blendedStill[i];
        }
        add(blendedRects[i], !blendedStill[i]);
    }
    if (!known) return false;
    // Rectangles that touch become one, until none do: each pixel is drawn in one of them.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < regions.size() && !merged; ++a)
            for (std::size_t b = a + 1; b < regions.size() && !merged; ++b) {
                std::array<GLint, 4>& p = regions[a];
                const std::array<GLint, 4>& q = regions[b];
                if (p[0] > q[2] || q[0] > p[2] || p[1] > q[3] || q[1] > p[3]) continue;
                p = {std::min(p[0], q[0]), std::min(p[1], q[1]), std::max(p[2], q[2]), std::max(p[3], q[3])};
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
    }
    // Past half the view, drawing it whole costs about as much as the picture and the rectangles.
    double area = 0;
    for (const auto& r : regions) area += double(r[2] - r[0]) * double(r[3] - r[1]);
    return area <= 0.5 * double(view.width) * double(view.height);
}

// Scissors the pass to one of the regions and marks the draws that reach it.
void GlRenderer::Impl::enterRegion(const std::array<GLint, 4>& r) {
    view.clip = {r[0], r[1], r[2] - r[0], r[3] - r[1]};
    view.clipped = true;
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.clip[0], view.clip[1], view.clip[2], view.clip[3]);
    auto meets = [&](const std::array<GLint, 4>& d) { return d[0] < r[2] && d[2] > r[0] && d[1] < r[3] && d[3] > r[1]; };
    inRegion.resize(opaque.size());
    for (std::size_t i = 0; i < opaque.size(); ++i) inRegion[i] = meets(drawRects[i]);
    blendedInRegion.resize(blended.size());
    for (std::size_t i = 0; i < blended.size(); ++i) blendedInRegion[i] = meets(blendedRects[i]);
}

// Whether this camera's frame starts from its still picture, takes it, or is drawn whole. Only a
// camera over the whole screen that fills it (a sky or a colour) can: its picture then owes nothing
// to what was on the screen before. The screen's depth is not written when the camera draws from its
// picture, so no later camera may keep the depth buffer as it finds it.
GlStillBackground::Plan GlRenderer::Impl::planStill(World& world, const Camera& cam, bool partial) {
    stillMask.assign(opaque.size(), false);
    blendedStill.assign(blended.size(), false);
    if (still.disabled() || partial || opaque.empty()) return GlStillBackground::Plan::Draw;
    if (cam.clearFlags != CameraClear::Skybox && cam.clearFlags != CameraClear::SolidColor) return GlStillBackground::Plan::Draw;
    const auto self = std::find(frameCameras.begin(), frameCameras.end(), &cam);
    if (self == frameCameras.end()) return GlStillBackground::Plan::Draw;
    for (auto c = self + 1; c != frameCameras.end(); ++c)
        if ((*c)->clearFlags == CameraClear::Nothing) return GlStillBackground::Plan::Draw;
    GlStillBackground::View v;
    v.viewProj = view.viewProj;
    v.position = view.position;
    v.x = view.x;
    v.y = view.y;
    v.width = view.width;
    v.height = view.height;
    v.screenWidth = width;
    v.screenHeight = height;
    v.clear = static_cast<int>(cam.clearFlags);
    v.orthographic = cam.orthographic;
    v.background = cam.backgroundColor;
    v.settings = world.renderSettings();
    stillDraws.clear();
    auto key = [&](const Instance& in, GLint first, GLsizei count) {
        GlStillBackground::Draw k;
        k.renderer = in.renderer;
        k.object = in.renderer->gameObject().instanceId();
        k.mesh = in.mesh;
        k.material = in.material;
        k.texture = in.material->texture.get();
        k.color = in.material->color * in.renderer->tint;
        k.emissive = in.material->emissive;
        k.unlit = in.material->unlit;
        k.doubleSided = in.material->doubleSided;
        k.transparent = in.material->transparent;
        k.additive = in.material->additive;
        k.mirrored = in.mirrored;
        // An opaque box or height field, which keeps the sky out of the rows it covers.
        k.box = first >= 0 && (in.mesh->box || in.mesh->ground.valid());
        k.model = in.model;
        k.first = first;
        k.count = count;
        stillDraws.push_back(k);
    };
    for (const OpaqueDraw& d : opaque) key(instances[d.instance], d.first, d.count);
    // Blended meshes that stay as they were are in the picture too, over the still scene; texts and
    // particles are drawn each frame.
    for (const BlendedDraw& q : blended)
        if (q.kind == BlendedKind::Mesh) key(instances[q.instance], -1, instances[q.instance].mesh->count);
    std::vector<bool>& all = stillScratch;
    const GlStillBackground::Plan plan = still.plan(cam.gameObject().instanceId(), v, stillDraws, all);
    std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(opaque.size()), stillMask.begin());
    for (std::size_t i = 0, m = opaque.size(); i < blended.size(); ++i)
        if (blended[i].kind == BlendedKind::Mesh) blendedStill[i] = all[m++];
    return plan;
}

void GlRenderer::Impl::drawSky(const Camera& cam) {
    // An orthographic camera looks along one direction everywhere: its sky is one colour, cleared
    // with the depth in beginView.
    if (cam.orthographic) return;
    // On the far plane, behind everything drawn: the depth test keeps it to the pixels left empty.
    // Rows that opaque boxes cover end to end (the ground of a menu) would turn all of it away, but
    // the rasteriser would still visit every one of their pixels: the sky keeps out of them.
    int first = 0, last = 0;
    coveredRows.uncovered(first, last);
    // The same goes for the rows a height field fills end to end (the flight's terrain, below the
    // horizon: two thirds of the screen).
    for (const Instance& in : instances) {
        const std::shared_future<HeightField>& ground = in.mesh->ground;
        if (!ground.valid() || ground.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        if (ground.get().valid && !isBlended(*in.material, in.renderer->tint))
            narrowToOpenRows(ground.get(), in.model, view.viewProj, view.height, first, last);
    }
    if (first >= last) return;
    // Only the dome's quads that may reach those rows inside the view are sent: the rest would pass
    // the vertex stage to be clipped or scissored away.
    skyShown.clear();
    domeQuadsInView(skyDome, view.viewProj, view.height, first, last, skyShown);
    if (skyShown.empty()) return;
    const bool cut = first > 0 || last < view.height;
    if (cut) {
        GLint y0 = view.y + first, y1 = view.y + last, x0 = view.x, x1 = view.x + view.width;
        if (view.clipped) {
            x0 = std::max(x0, view.clip[0]);
            x1 = std::min(x1, view.clip[0] + view.clip[2]);
            y0 = std::max(y0, view.clip[1]);
            y1 = std::min(y1, view.clip[1] + view.clip[3]);
            if (x0 >= x1 || y0 >= y1) return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const GlSkyProgram& sky = programs.sky();
    glUseProgram(sky.id);
    bound = nullptr;
    const RenderSettings& rs = *view.settings;
    glUniformMatrix4fv(sky.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3fv(sky.top, 1, &rs.skyTop.x);
    glUniform3fv(sky.horizon, 1, &rs.skyHorizon.x);
    glUniform3fv(sky.bottom, 1, &rs.skyBottom.x);
    glBindVertexArray(skyVao);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(skyShown.size() * sizeof(std::uint16_t)), skyShown.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(skyShown.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls;
    glDepthMask(GL_TRUE);
    if (cut) {
        if (view.clipped) glScissor(view.clip[0], view.clip[1], view.clip[2], view.clip[3]);
        else if (view.partial) glScissor(view.x, view.y, view.width, view.height);
        else glDisable(GL_SCISSOR_TEST);
    }
}

void GlRenderer::Impl::sortBlended() {
    std::stable_sort(blended.begin(), blended.end(), [](const BlendedDraw& a, const BlendedDraw& b) { return a.depth > b.depth; });
}

void GlRenderer::Impl::drawBlended(const std::vector<bool>* only, bool marked) {
    if (blended.empty()) return;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    uploadParticles();
    std::size_t particlesDrawn = 0;
    for (std::size_t i = 0; i < blended.size(); ++i) {
        const BlendedDraw& q = blended[i];
        if (only && (*only)[i] != marked) {
            if (q.kind == BlendedKind::Particle) ++particlesDrawn;
            continue;
        }
        switch (q.kind) {
            case BlendedKind::Mesh: {
                const Instance& in = instances[q.instance];
                if (in.material->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                drawInstance(in, 0, in.mesh->count);
                break;
            }
            case BlendedKind::Text:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                drawText(*q.text);
                break;
            case BlendedKind::Particle: {
                // The whole run of particles up to the next other thing, in one draw.
                std::size_t end = i + 1;
                while (end < blended.size() && blended[end].kind == BlendedKind::Particle && (!only || (*only)[end] == marked)) ++end;
                if (!particleOrder.empty()) {
                    particles.draw(view.viewProj, particlesDrawn, end - i);
                    bound = nullptr;
                    ++drawCalls;
                }
                particlesDrawn += end - i;
                i = end - 1;
                break;
            }
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// The quads of every particle in the queue, in its (sorted) order, go up in one buffer.
void GlRenderer::Impl::uploadParticles() {
    particleOrder.clear();
    if (visibleParticles.empty()) return;
    for (const BlendedDraw& q : blended)
        if (q.kind == BlendedKind::Particle) particleOrder.push_back(&visibleParticles[q.instance]);
    if (!particles.upload(programs, *particleStore, particleView, particleOrder)) particleOrder.clear();
}

// ---------------------------------------------------------------- drawing meshes and texts

// Binds a variant and gives it the current camera's uniforms if it does not hold them yet.
GlMeshProgram* GlRenderer::Impl::use(unsigned variant) {
    GlMeshProgram* p = programs.mesh(variant);
    if (!p) return nullptr;
    if (p != bound) {
        glUseProgram(p->id);
        bound = p;
    }
    if (p->cameraSerial != view.serial) {
        p->cameraSerial = view.serial;
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
        if (view.world && view.settings) {
            const RenderSettings& rs = *view.settings;
            Vec3 light = -rs.sunDirection;
            float len = glm::length(light);
            light = len > 0 ? light / len : Vec3{0, 1, 0};
            if (p->lightDir >= 0) glUniform3fv(p->lightDir, 1, &light.x);
            if (p->sunColor >= 0) glUniform3fv(p->sunColor, 1, &rs.sunColor.x);
            if (p->ambient >= 0) glUniform3fv(p->ambient, 1, &rs.ambient.x);
            if (p->fogRange >= 0) glUniform2f(p->fogRange, rs.fogStart, 1.0f / std::max(rs.fogEnd - rs.fogStart, 0.0001f));
            if (p->camPos >= 0) glUniform3fv(p->camPos, 1, &view.position.x);
        }
    }
    return p;
}

void GlRenderer::Impl::drawInstance(const Instance& in, GLint first, GLsizei count) {
    const Material& mat = *in.material;
    const RenderSettings& rs = *view.settings;
    GLuint texId = mat.texture ? upload(*mat.texture.get()) : 0;
    GlMeshProgram* p = use(GlPrograms::variantFor(mat.unlit, mat.doubleSided, rs.fog, texId != 0, false));
    if (!p) return;
    glFrontFace(in.mirrored ? GL_CCW : GL_CW);
    if (mat.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    Vec4 color = mat.color * in.renderer->tint;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(in.model));
    if (p->normalMat >= 0) {
        glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(in.model)));
        glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
    }
    glUniform4fv(p->color, 1, &color.x);
    glUniform3fv(p->emissive, 1, &mat.emissive.x);
    // Additive surfaces fade to nothing rather than to the fog colour.
    if (p->fogColor >= 0) {
        Vec3 fogColor = mat.additive ? Vec3{0, 0, 0} : rs.fogColor;
        glUniform3fv(p->fogColor, 1, &fogColor.x);
    }
    glBindTexture(GL_TEXTURE_2D, texId);
    glBindVertexArray(in.mesh->vao);
    // What the mesh left out: white, and texture coordinates at the origin.
    if (!in.mesh->layout.colors) glVertexAttrib4f(2, 1, 1, 1, 1);
    if (!in.mesh->layout.uvs) glVertexAttrib2f(3, 0, 0);
    glDrawArrays(GL_TRIANGLES, first, count);
    ++drawCalls;
}

void GlRenderer::Impl::pushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Vec4& c) {
    // Two triangles, clockwise as seen with +x right and +y up; text and canvases draw without culling.
    const Vertex a{{x0, y0, 0}, {0, 0, -1}, {c.x, c.y, c.z, c.w}, {u0, v0}};
    const Vertex b{{x0, y1, 0}, {0, 0, -1}, {c.x, c.y, c.z, c.w}, {u0, v1}};
    const Vertex d{{x1, y1, 0}, {0, 0, -1}, {c.x, c.y, c.z, c.w}, {u1, v1}};
    const Vertex e{{x1, y0, 0}, {0, 0, -1}, {c.x, c.y, c.z, c.w}, {u1, v0}};
    streamVerts.insert(streamVerts.end(), {a, b, d, a, d, e});
}

void GlRenderer::Impl::drawStream(GLenum mode) {
    if (streamVerts.empty()) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamVerts.size() * sizeof(Vertex)), streamVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(streamVerts.size()));
    ++drawCalls;
    streamVerts.clear();
}

void GlRenderer::Impl::drawText(TextMesh& t) {
    const Font& font = this->font(t.bold);
    if (!font.ok) return;
    glyphs.clear();
    font.atlas.layout(t.text, t.anchor, glyphs);
    if (glyphs.empty()) return;
    GlMeshProgram* p = use(kVariantCoverage);
    if (!p) return;
    // Glyphs in the local x-y plane, +x to the right and +y up for a viewer looking along the object's +z.
    const float s = t.characterSize;
    const Vec4 white{1, 1, 1, 1};
    for (const GlyphQuad& q : glyphs) pushQuad(q.x0 * s, q.y0 * s, q.x1 * s, q.y1 * s, q.u0, q.v0, q.u1, q.v1, white);
    glm::mat4 model = modelMatrix(t.transform());
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
    glUniform4fv(p->color, 1, &t.color.x);
    const Vec3 none{0, 0, 0};
    glUniform3fv(p->emissive, 1, &none.x);
    glBindTexture(GL_TEXTURE_2D, font.texture);
    glDisable(GL_CULL_FACE);
    drawStream(GL_TRIANGLES);
}

// ---------------------------------------------------------------- canvases

void GlRenderer::drawCanvases(World& world) { impl_->drawCanvasLayer(world, false); }

// Canvases from Canvas::kOverlayOrder up (the advert placeholders) come after the GUI pass, over it.
void GlRenderer::Impl::drawCanvasLayer(World& world, bool overlays) {
    Impl& g = *this;
    if (g.skipFrame) return;
    g.clearScreen();
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.ui().canvases())
        if ((c->sortingOrder >= Canvas::kOverlayOrder) == overlays) canvases.push_back(c);
    if (canvases.empty()) return;
    glViewport(0, 0, g.width, g.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // Pixels from the bottom-left corner.
    g.view.viewProj = glm::ortho(0.0f, float(g.width), 0.0f, float(g.height), -1.0f, 1.0f);
    g.view.serial = ++g.viewSerial;
    g.view.world = false;
    g.canvasBatch = Impl::CanvasBatch{0, 0, false};
    for (Canvas* c : canvases) g.drawCanvasTree(c->gameObject(), *c);
    g.flushCanvas();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Starts a new batch when the texture, the variant or the blending changes; the quads that follow
// go into it.
void GlRenderer::Impl::canvasQuads(const CanvasBatch& b) {
    const CanvasBatch& c = canvasBatch;
    if (c.texture == b.texture && c.variant == b.variant && c.blend == b.blend) return;
    flushCanvas();
    canvasBatch = b;
}

void GlRenderer::Impl::flushCanvas() {
    if (streamVerts.empty()) return;
    GlMeshProgram* p = use(canvasBatch.variant);
    if (!p) {
        streamVerts.clear();
        return;
    }
    // Colours ride on the vertices, so one draw serves a run of elements.
    const glm::mat4 identity(1.0f);
    const Vec4 white{1, 1, 1, 1};
    const Vec3 none{0, 0, 0};
    glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniform4fv(p->color, 1, &white.x);
    glUniform3fv(p->emissive, 1, &none.x);
    if (canvasBatch.blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, canvasBatch.texture);
    drawStream(GL_TRIANGLES);
}

void GlRenderer::Impl::drawCanvasTree(GameObject& o, const Canvas& canvas) {
    if (!o.activeInHierarchy()) return;
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (rt) {
        const Image* image = o.getComponent<Image>();
        if (image && image->enabled()) {
            Rect r = rt->screenRect();
            GLuint texId = image->texture ? upload(*image->texture.get()) : 0;
            // An untextured image of full alpha covers what is under it: no blending needed.
            bool blend = texId != 0 || image->color.w < 1.0f;
            canvasQuads({texId, texId ? unsigned(kVariantTexture) : 0u, blend});
            pushQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, image->color);
        }
        const Text* text = o.getComponent<Text>();
        if (text && text->enabled() && !text->text.empty() && font(text->bold).ok) {
            const Font& font = this->font(text->bold);
            Rect r = rt->screenRect();
            float em = static_cast<float>(text->fontSize) * canvas.scaleFactor();
            int column = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
            float ox = column == 0 ? r.x : column == 1 ? r.x + r.width * 0.5f : r.x + r.width;
            float oy = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f : r.y;
            glyphs.clear();
            font.atlas.layout(text->text, text->alignment, glyphs);
            canvasQuads({font.texture, kVariantCoverage, true});
            for (const GlyphQuad& q : glyphs)
                pushQuad(ox + q.x0 * em, oy + q.y0 * em, ox + q.x1 * em, oy + q.y1 * em, q.u0, q.v0, q.u1, q.v1, text->color);
        }
    }
    for (Transform* child : o.transform().children()) {
        GameObject& c = child->gameObject();
        if (c.getComponent<Canvas>()) continue;   // a nested canvas is drawn in its own turn
        drawCanvasTree(c, canvas);
    }
}

// ---------------------------------------------------------------- GUI and present

void GlRenderer::beginGui(World&) {
    // Leave the state Dear ImGui's OpenGL backend starts from.
    Impl& g = *impl_;
    if (!g.skipFrame) g.clearScreen();
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!g.skipFrame) glViewport(0, 0, g.width, g.height);
}

void GlRenderer::endGui(World& world) { impl_->drawCanvasLayer(world, true); }

void GlRenderer::present(World&) {
    Impl& g = *impl_;
    g.lastDrawCalls = g.drawCalls;
    // A picture whose camera has not drawn for a couple of seconds (its scene is gone) is let go.
    g.pictures.erase(std::remove_if(g.pictures.begin(), g.pictures.end(),
                                    [](Impl::Picture& p) { return ++p.picture->unusedFrames > 120; }),
                     g.pictures.end());
    // The still picture of a camera that has not drawn from it for half a second (it moves, or its
    // scene is gone) is let go.
    if (g.still.holdsMemory() && ++g.still.unusedFrames > 30) g.still.release();
    if (g.captureRequested && !g.skipFrame) {
        // Read before the swap: afterwards the back buffer's content is undefined.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(g.width) * g.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // GL's first row is the bottom one; PNG's is the top. The window is opaque, so alpha is dropped.
        g.capturedRgb.resize(static_cast<std::size_t>(g.width) * g.height * 3);
        for (int y = 0; y < g.height; ++y) {
            const std::uint8_t* src = &rgba[static_cast<std::size_t>(g.height - 1 - y) * g.width * 4];
            std::uint8_t* dst = &g.capturedRgb[static_cast<std::size_t>(y) * g.width * 3];
            for (int x = 0; x < g.width; ++x) {
                dst[x * 3 + 0] = src[x * 4 + 0];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
        g.capturedWidth = g.width;
        g.capturedHeight = g.height;
        g.captured = true;
        g.captureRequested = false;
    }
    if (swapBuffers) swapBuffers();
}

void GlRenderer::captureNextFrame() { impl_->captureRequested = true; }

bool GlRenderer::screenshot(const std::string& path, std::string& error) {
    Impl& g = *impl_;
    if (!g.captured) {
        error = "no frame was captured for a screenshot (call captureNextFrame() before the frame is drawn)";
        return false;
    }
    if (!stbi_write_png(path.c_str(), g.capturedWidth, g.capturedHeight, 3, g.capturedRgb.data(), g.capturedWidth * 3)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
