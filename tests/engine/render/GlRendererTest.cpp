// The OpenGL renderer in a real (hidden) window, on a private virtual display (tests/VirtualDisplay.h).
#include "engine/render/GlRenderer.h"

#include <gtest/gtest.h>

#include <thread>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

#include "VirtualDisplay.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/GlPrograms.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "TestPaths.h"

namespace {
namespace gl_renderer_test {

using engine::GlPrograms;
using engine::Json;
using engine::World;

namespace {

struct Rgb {
    int r, g, b;
};

// A camera at the origin looking along +z, 64 x 64 pixels, under a sky that is pure green at the
// top, white at the horizon and pure red below it; no fog. The sun shines straight down.
const char* kScene = R"({
  "render": {"skyTop": [0, 1, 0], "skyHorizon": [1, 1, 1], "skyBottom": [1, 0, 0], "fog": false,
             "sunDirection": [0, -1, 0], "sunColor": [0.5, 0.5, 0.5], "ambient": [0.5, 0.5, 0.5]},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": {"Camera": {"fieldOfView": 60, "clearFlags": "Skybox"}}}
  ]
})";

// A cube of the material at the position and scale.
Json box(const std::string& name, const std::string& material, engine::Vec3 p, engine::Vec3 s) {
    return Json{{"name", name},
                {"position", {p.x, p.y, p.z}},
                {"scale", {s.x, s.y, s.z}},
                {"components", {{"MeshRenderer", {{"mesh", "cube"}, {"material", material}}}}}};
}

// A cube of the material whose top face is at the position's height, for a camera looking down.
Json slab(const std::string& name, const std::string& material, engine::Vec3 p, engine::Vec3 s) {
    return box(name, material, {p.x, p.y - s.y * 0.5f, p.z}, s);
}

// A particle emitter that leaves one still particle of this size and colour at the position; a
// material of the fixtures makes it add light. nearFade: where it fades as it fills the view.
Json puff(const std::string& name, engine::Vec3 p, float size, engine::Vec4 colour, const std::string& material = "",
          engine::Vec2 nearFade = {0.5f, 0.9f}) {
    Json emitter = {{"burst", 1},
                    {"lifetime", {10, 10}},
                    {"size", {size, size}},
                    {"startColor", {colour.x, colour.y, colour.z, colour.w}},
                    {"endColor", {colour.x, colour.y, colour.z, colour.w}},
                    {"nearFade", {nearFade.x, nearFade.y}}};
    if (!material.empty()) emitter["material"] = material;
    return Json{{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", {{"ParticleEmitter", emitter}}}};
}

class GlRendererWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testdisplay::ensure(why)) GTEST_SKIP() << why;
        engine::WindowOptions options;
        options.width = 64;
        options.height = 64;
        options.hidden = true;
        std::string error;
        platform = engine::Platform::create(options, error);
        if (!platform) GTEST_SKIP() << "no GL window here: " << error;
        engine::WorldOptions wo;
        wo.dataDir = std::string(testpaths::testDir()) + "/engine/render/fixtures";
        world = std::make_unique<World>(wo);
        platform->attach(*world);
    }
    void TearDown() override {
        if (platform) platform->detach();
        world.reset();
        platform.reset();
    }

    // Loads the scene with these objects added, draws one frame and reads it back.
    // camera: fields that replace the main camera's, and its place; render: settings that replace the scene's.
    void frame(const std::vector<Json>& objects, const Json& camera = Json::object(), const Json& render = Json::object()) {
        Json scene = Json::parse(kScene);
        for (const Json& o : objects) scene["objects"].push_back(o);
        for (auto it = camera.begin(); it != camera.end(); ++it) {
            if (it.key() == "position" || it.key() == "euler") scene["objects"][0][it.key()] = it.value();
            else scene["objects"][0]["components"]["Camera"][it.key()] = it.value();
        }
        for (auto it = render.begin(); it != render.end(); ++it) scene["render"][it.key()] = it.value();
        world->loadSceneFromJson(scene, "render-test.json");
        step();
    }
    // Loads the scene with these objects added, on a 64 x 64 screen, and draws nothing yet.
    void load(const std::vector<Json>& objects) {
        Json scene = Json::parse(kScene);
        for (const Json& o : objects) scene["objects"].push_back(o);
        world->device().screenWidth = 64;
        world->device().screenHeight = 64;
        world->loadSceneFromJson(scene, "render-test.json");
    }
    // Draws one more frame of the loaded scene and reads it back.
    void step() {
        world->render().backend().captureNextFrame();
        world->step(1.0f / 60);
        // Each test runs in a process of its own, side by side with the others: a file of its own.
        const std::string path = testing::TempDir() + "kestrava-render-test-" + std::to_string(::getpid()) + ".png";
        std::string error;
        ASSERT_TRUE(world->render().backend().screenshot(path, error)) << error;
        int c = 0;
        stbi_uc* data = stbi_load(path.c_str(), &w, &h, &c, 3);
        ASSERT_NE(data, nullptr);
        pixels.assign(data, data + w * h * 3);
        stbi_image_free(data);
        std::filesystem::remove(path);
    }
    // x from the left, y from the top, as the picture is seen.
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<World> world;
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 6) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
                                         << want.g << ", " << want.b << ")";
}

}  // namespace

TEST(GlPrograms, AMaterialsOptionsPickItsVariant) {
    struct Case { const char* what; bool unlit, doubleSided, fog, textured, coverage; unsigned variant; };
    const Case cases[] = {
        {"lit in fog", false, false, true, false, false, engine::kVariantLit | engine::kVariantFog},
        {"lit, scene without fog", false, false, false, false, false, engine::kVariantLit},
        {"lit from both sides", false, true, true, false, false, engine::kVariantLit | engine::kVariantTwoSided | engine::kVariantFog},
        {"lit and textured", false, false, true, true, false, engine::kVariantLit | engine::kVariantFog | engine::kVariantTexture},
        {"unlit takes no fog and no sides", true, true, true, false, false, 0},
        {"unlit texture", true, false, true, true, false, engine::kVariantTexture},
        {"text coverage wins over a texture", true, false, false, true, true, engine::kVariantCoverage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlPrograms::variantFor(c.unlit, c.doubleSided, c.fog, c.textured, c.coverage), c.variant) << c.what;
}

TEST_F(GlRendererWindow, EveryVariantCompilesOnThisContext) {
    auto& renderer = dynamic_cast<engine::GlRenderer&>(world->render().backend());
    for (unsigned v = 0; v < engine::kVariantCount; ++v) EXPECT_TRUE(renderer.compilesVariant(v)) << "variant " << v;
}

TEST_F(GlRendererWindow, NearerSurfacesWinAndTheSkyFillsOnlyWhatIsLeft) {
    // The far box is drawn after the near one (opaque draws go nearest first), and the sky after
    // both: neither may paint over the near box.
    frame({box("Far", "Blue", {0, 0, 20}, {10, 10, 1}), box("Near", "Red", {0, 0, 5}, {1, 1, 1})});
    ASSERT_EQ(w, 64);
    EXPECT_TRUE(near(at(32, 32), {255, 0, 0})) << "the near box in the middle";
    EXPECT_TRUE(near(at(22, 32), {0, 0, 255})) << "the far box around it";
    // In the corners the view looks 26.6 degrees up or down: a third of the way from the top or
    // bottom colour back to the horizon's white.
    EXPECT_TRUE(near(at(0, 0), {84, 255, 84}, 10)) << "the sky's green top";
    EXPECT_TRUE(near(at(0, 63), {255, 84, 84}, 10)) << "the sky's red bottom";
}

TEST_F(GlRendererWindow, AMeshKeepsItsOwnColoursAndAnAllWhiteOneDrawsItsMaterialAlone) {
    // Vertex colours go to the driver packed, and a mesh that is all white sends none: the nearer,
    // painted quad is drawn first, and the white cube after it must not take its colour.
    auto painted = engine::Mesh::makeBuiltin("quad");
    ASSERT_TRUE(painted);
    ASSERT_EQ(painted->uvs.size(), painted->positions.size()) << "the quad has texture coordinates too";
    for (std::size_t i = 0; i < painted->colors.size(); ++i)
        painted->colors[i] = i < painted->colors.size() / 2 ? engine::Vec4{0.25f, 0.5f, 1.0f, 1} : engine::Vec4{1.0f, 0.75f, 0.0f, 1};
    world->assets().add("painted", std::move(painted));
    Json quad{{"name", "Painted"}, {"position", {-1, 0, 5}}, {"scale", {2, 2, 1}},
              {"components", {{"MeshRenderer", {{"mesh", "painted"}, {"material", "White"}}}}}};
    frame({quad, box("Plain", "White", {1.2f, 0, 6}, {1, 1, 1})});
    const Rgb front = at(21, 32);
    EXPECT_TRUE(near(front, {64, 128, 255}, 2) || near(front, {255, 191, 0}, 2))
        << "the quad's own colour, whichever side faces the camera: " << front.r << ", " << front.g << ", " << front.b;
    EXPECT_TRUE(near(at(43, 32), {255, 255, 255}, 2)) << "the white cube";
}

TEST_F(GlRendererWindow, AMeshUploadedAgainAfterItsNormalsWentLooksTheSame) {
    // Flat normals leave the mesh once the driver has them; a renderer that needs the mesh again
    // makes them from the positions, so a lit floor and wall look as they did.
    frame({box("Floor", "LitGrey", {0, -3, 10}, {20, 1, 20}), box("Wall", "LitGrey", {0, 3, 20}, {20, 6, 1})});
    const std::vector<std::uint8_t> first = pixels;
    engine::Mesh* cube = world->assets().get<engine::Mesh>("cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->normals.empty()) << "the driver has them";
    cube->gpuHandle = 0;   // as a mesh this renderer never saw
    step();
    EXPECT_TRUE(pixels == first) << "the same picture from the normals made again";
    EXPECT_TRUE(near(at(32, 60), {128, 128, 128})) << "the floor's top, lit";
}

TEST_F(GlRendererWindow, MeshesPackedAheadOnAnotherThreadLookAsThosePackedAtTheirUpload) {
    // A windowed start packs its first scene's meshes on the thread that builds it; the renderer's
    // upload takes what was packed and lets it go, and the picture is the one it packs itself.
    auto painted = engine::Mesh::makeBuiltin("quad");
    ASSERT_TRUE(painted);
    for (std::size_t i = 0; i < painted->colors.size(); ++i) painted->colors[i] = engine::Vec4{0.25f, 0.5f, 1.0f, 1};
    world->assets().add("painted", std::move(painted));
    Json quad{{"name", "Painted"}, {"position", {-1, 0, 5}}, {"scale", {2, 2, 1}},
              {"components", {{"MeshRenderer", {{"mesh", "painted"}, {"material", "White"}}}}}};
    frame({quad, box("Floor", "LitGrey", {0, -3, 10}, {20, 1, 20})});
    const std::vector<std::uint8_t> packedAtUpload = pixels;

    engine::Mesh* cube = world->assets().get<engine::Mesh>("cube");
    engine::Mesh* paintedMesh = world->assets().get<engine::Mesh>("painted");
    ASSERT_TRUE(cube && paintedMesh);
    cube->gpuHandle = 0;   // as meshes this renderer never saw
    paintedMesh->gpuHandle = 0;
    std::thread packer([this] { engine::RenderSystem::prepareMeshes(world->objects()); });
    packer.join();
    ASSERT_TRUE(cube->packed && paintedMesh->packed);
    step();
    EXPECT_FALSE(cube->packed) << "the upload took what was packed";
    EXPECT_FALSE(paintedMesh->packed);
    EXPECT_TRUE(pixels == packedAtUpload) << "the same picture";
}

TEST_F(GlRendererWindow, BlendedSurfacesMixWithWhatIsBehindThem) {
    frame({box("Far", "Blue", {0, 0, 20}, {10, 10, 1}), box("Glass", "GreenGlass", {0, 0, 5}, {1, 1, 1})});
    EXPECT_TRUE(near(at(32, 32), {0, 128, 128}, 8)) << "half green over blue";
}

TEST_F(GlRendererWindow, SunlightFallsOnTheSideOfAFaceThatIsSeen) {
    // Grey 0.5 under ambient 0.5 and a sun of 0.5 from straight above: 128 where a face looks up,
    // 64 where it looks sideways or down.
    frame({box("Floor", "LitGrey", {0, -3, 10}, {20, 1, 20}), box("Wall", "LitGrey", {0, 3, 20}, {20, 6, 1})});
    EXPECT_TRUE(near(at(32, 60), {128, 128, 128})) << "the floor's top";
    EXPECT_TRUE(near(at(32, 20), {64, 64, 64})) << "the wall's face";

    // Inside a two-sided box every face is seen from its back, so it is lit as if it faced the other
    // way: the floor (its outside looks down) is lit, the ceiling is not.
    frame({box("Room", "LitGreyTwoSided", {0, 0, 0}, {30, 4, 30})});
    EXPECT_TRUE(near(at(32, 62), {128, 128, 128})) << "the floor, seen from inside";
    EXPECT_TRUE(near(at(32, 1), {64, 64, 64})) << "the ceiling, seen from inside";
}

TEST_F(GlRendererWindow, WhatNoCameraCoversIsBlack) {
    // A camera over the left half only: the right half keeps the frame's clear.
    frame({}, Json{{"clearFlags", "SolidColor"}, {"backgroundColor", {0, 0, 1, 1}}, {"rect", {0, 0, 0.5, 1}}});
    EXPECT_TRUE(near(at(8, 32), {0, 0, 255})) << "inside the camera's rectangle";
    EXPECT_TRUE(near(at(56, 32), {0, 0, 0})) << "outside it";
    // A camera over the whole screen that clears to a colour (or draws a sky) leaves nothing black.
    frame({}, Json{{"clearFlags", "SolidColor"}, {"backgroundColor", {0, 1, 0, 1}}});
    EXPECT_TRUE(near(at(56, 32), {0, 255, 0}));
    // One that clears only depth shows black under what it draws.
    frame({box("Near", "Red", {0, 0, 5}, {1, 1, 1})}, Json{{"clearFlags", "Depth"}});
    EXPECT_TRUE(near(at(32, 32), {255, 0, 0}));
    EXPECT_TRUE(near(at(2, 2), {0, 0, 0}));
}

TEST_F(GlRendererWindow, ACameraThatClearsOnlyDepthDrawsOverWhatCameBeforeIt) {
    // The main camera sees a red box 5 units ahead. An overlay camera that clears only depth sees a
    // half green glass 10 units ahead, over the box's left half; a camera after it that keeps the
    // depth buffer as it finds it sees a blue box 10 units ahead, over the box's right half. Both are
    // behind the red box, and both must show over it: the overlay's depth clear counts for it and
    // for the camera after it, whatever the overlay draws.
    auto on = [](Json o, const char* layer) {
        o["layer"] = layer;
        return o;
    };
    auto camera = [](const char* name, const char* clear, int depth, int mask) {
        return Json{{"name", name},
                    {"components", {{"Camera", {{"fieldOfView", 60}, {"clearFlags", clear}, {"depth", depth}, {"cullingMask", mask}}}}}};
    };
    const Json red = box("Near", "Red", {0, 0, 5}, {2, 2, 1});
    const Json glass = on(box("Glass", "GreenGlass", {-1.5f, 0, 10}, {2, 2, 1}), "TransparentFX");
    const Json blue = on(box("Late", "Blue", {1.5f, 0, 10}, {2, 2, 1}), "Ignore Raycast");
    frame({red, glass, blue, camera("Overlay", "Depth", 1, 2), camera("Later", "Nothing", 2, 4)}, Json{{"cullingMask", 1}});
    EXPECT_TRUE(near(at(26, 32), {128, 128, 0}, 8)) << "the overlay's glass over the red box";
    EXPECT_TRUE(near(at(39, 32), {0, 0, 255})) << "the later camera's box over the red box";
    EXPECT_TRUE(near(at(32, 24), {255, 0, 0})) << "the red box where neither covers it";

    // The same when the overlay draws an opaque box too (its depth is cleared before it draws).
    const Json solid = on(box("Solid", "Blue", {-1.5f, 0, 10}, {2, 2, 1}), "TransparentFX");
    frame({red, solid, blue, camera("Overlay", "Depth", 1, 2), camera("Later", "Nothing", 2, 4)}, Json{{"cullingMask", 1}});
    EXPECT_TRUE(near(at(26, 32), {0, 0, 255})) << "the overlay's solid box over the red box";
    EXPECT_TRUE(near(at(39, 32), {0, 0, 255})) << "the later camera's box over the red box";
}

TEST_F(GlRendererWindow, ParticlesAreSoftDiscsThatCoverOrAddLightAndNeverFillTheView) {
    auto& renderer = dynamic_cast<engine::GlRenderer&>(world->render().backend());
    // At 10 units the view is 11.5 units tall: a particle 4 across is 22 pixels wide, centred.
    const Json wall = box("Far", "Blue", {0, 0, 20}, {40, 40, 1});
    frame({wall, puff("Smoke", {0, 0, 10}, 4, {0, 0, 0, 1})});
    EXPECT_TRUE(near(at(32, 32), {0, 0, 0}, 10)) << "black smoke covers its centre";
    const Rgb rim = at(41, 32);   // 0.8 of its radius out: thin
    EXPECT_GT(rim.b, 100) << "its edge is soft";
    EXPECT_LT(rim.b, 240) << "but there";
    EXPECT_TRUE(near(at(41, 23), {0, 0, 255})) << "round: nothing in the quad's corner";
    EXPECT_TRUE(near(at(50, 32), {0, 0, 255})) << "nothing beyond it";

    // Light adds to what is behind it; smoke and light next to each other in depth are one draw.
    frame({wall, puff("Red", {0, 0, 10}, 4, {1, 1, 1, 1}, "RedLight")});
    EXPECT_TRUE(near(at(32, 32), {255, 0, 255}, 10)) << "red light on blue";
    const int oneParticle = renderer.lastDrawCalls();
    frame({wall, puff("Red", {0, 0, 10}, 4, {1, 1, 1, 1}, "RedLight"), puff("Green", {0, 0, 11}, 4, {1, 1, 1, 1}, "GreenLight"),
           puff("Smoke", {3, 0, 12}, 2, {0, 0, 0, 1})});
    EXPECT_TRUE(near(at(32, 32), {255, 255, 255}, 10)) << "red and green light on blue";
    EXPECT_EQ(renderer.lastDrawCalls(), oneParticle) << "three particles of three materials in one draw";

    // An opaque box in front hides a particle; a particle that would fill the view is faded out.
    frame({wall, box("Near", "Red", {0, 0, 5}, {1, 1, 1}), puff("Behind", {0, 0, 10}, 4, {1, 1, 1, 1}, "GreenLight")});
    EXPECT_TRUE(near(at(32, 32), {255, 0, 0})) << "behind the box";
    frame({wall, puff("Close", {0, 0, 10}, 12, {0, 0, 0, 1}, "", {0.15f, 0.35f})});
    EXPECT_TRUE(near(at(32, 32), {0, 0, 255})) << "a puff as tall as the view is gone";
}

TEST_F(GlRendererWindow, AStillSceneIsDrawnFromItsPictureWhichAnyChangeTakesAgain) {
    // A wall, a red box and a hidden box stand still; a blue ball and a half green glass in front of
    // the wall move every frame. Once the still part has held a few frames the camera starts from its
    // picture; after each change every frame must be what a camera that never kept a picture draws.
    auto& renderer = dynamic_cast<engine::GlRenderer&>(world->render().backend());
    auto ball = [](const std::string& name, const std::string& material, engine::Vec3 p) {
        Json b = box(name, material, p, {1, 1, 1});
        b["components"]["MeshRenderer"]["mesh"] = "sphere";
        return b;
    };
    Json added = box("Added", "Red", {1.5f, 1.5f, 7}, {1, 1, 1});
    added["active"] = false;
    const std::vector<Json> objects = {box("Far", "LitGrey", {0, 0, 20}, {12, 12, 1}), box("Still", "Red", {-1.5f, 0, 8}, {1, 1, 1}),
                                       ball("Mover", "Blue", {0, -1, 6}), box("Glass", "GreenGlass", {1, 1, 9}, {1, 1, 1}),
                                       box("Pane", "PaneGlass", {-2.5f, -1.5f, 10}, {1.5f, 1.5f, 1}), added};
    auto move = [&](int f) {
        world->find("Mover")->transform().setPosition({0.15f * float(f % 12) - 0.8f, -1, 6});
        world->find("Glass")->transform().setPosition({1, 1 - 0.1f * float(f % 7), 9});
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a still box moved", [&] { world->find("Still")->transform().setPosition({-1, 0.5f, 8}); }},
        {"a still box recoloured", [&] { world->find("Still")->getComponent<engine::MeshRenderer>()->tint = {0, 1, 0, 1}; }},
        {"a box added", [&] { world->findAny("Added")->setActive(true); }},
        {"a still box removed", [&] { world->destroy(world->find("Still")); }},
        {"the camera moved", [&] { world->find("Main Camera")->transform().setPosition({0.3f, 0.2f, 0}); }},
        {"the camera turned", [&] { world->find("Main Camera")->transform().setEulerAngles({0, 4, 0}); }},
        {"the sky changed", [&] { world->renderSettings().skyTop = {0, 0, 1}; }},
        {"the screen resized", [&] {
             world->device().screenWidth = 48;
             world->device().screenHeight = 40;
         }},
        {"a still glass's material turned additive", [&] {
             world->find("Pane")->getComponent<engine::MeshRenderer>()->material->additive = true;
         }},
    };
    for (const Case& c : cases) {
        load(objects);
        const int before = renderer.framesFromStillPicture();
        for (int f = 0; f < 10; ++f) {
            move(f);
            step();
        }
        EXPECT_GT(renderer.framesFromStillPicture(), before) << c.what << ": the frames before it came from the picture";
        c.change();
        const int changed = renderer.framesFromStillPicture();
        std::vector<std::vector<std::uint8_t>> got;
        for (int f = 10; f < 22; ++f) {
            move(f);
            step();
            got.push_back(pixels);
        }
        EXPECT_GT(renderer.framesFromStillPicture(), changed) << c.what << ": the picture was taken again";
        // The same frames drawn whole: the scene loaded afresh, changed the same way, drawn twice (the
        // first frames of a scene never come from a picture; a removal takes a frame).
        for (int f : {10, 11, 12, 15, 21}) {
            load(objects);
            c.change();
            move(f);
            step();
            step();
            EXPECT_TRUE(pixels == got[static_cast<std::size_t>(f - 10)]) << c.what << ", frame " << f;
        }
    }
}

TEST_F(GlRendererWindow, ATopDownMapDrawsItsStillLayersFromAPictureThatFollowsThem) {
    // An orthographic camera 20 units above a lit grey floor with a lit red block on it (off the
    // middle, so a mirrored or turned picture shows), looking straight down, 4 pixels a unit.
    const Json map = {{"position", {0, 20, 0}}, {"euler", {90, 0, 0}}, {"orthographic", true}, {"orthographicSize", 8},
                      {"nearClipPlane", 1}, {"farClipPlane", 40}, {"clearFlags", "SolidColor"}, {"backgroundColor", {0, 0, 0, 1}}};
    const std::vector<Json> ground = {slab("Floor", "LitGrey", {0, 0, 0}, {40, 1, 40}), slab("Block", "LitRed", {-4, 2, 4}, {4, 1, 4})};
    Json fromPicture = map;
    fromPicture["staticLayers"] = 1;   // Default
    frame(ground, map);
    const std::vector<std::uint8_t> direct = pixels;
    frame(ground, fromPicture);
    ASSERT_EQ(pixels.size(), direct.size());
    int off = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (std::abs(int(pixels[i]) - int(direct[i])) > 6) ++off;
    // Only the block's outline may differ (the picture's texels blend across it).
    EXPECT_LT(off, 64) << "channels off by more than 6 levels, of " << pixels.size();
    EXPECT_TRUE(near(at(16, 16), {255, 0, 0})) << "the block, up and to the left, lit from above";
    EXPECT_TRUE(near(at(48, 48), {128, 128, 128})) << "the floor";

    // In fog from 21 to 30 units the floor's corner, 22.9 units off, is a fifth of the way to white;
    // the middle, 20 units off, is clear.
    frame(ground, fromPicture, Json{{"fog", true}, {"fogColor", {1, 1, 1}}, {"fogStart", 21}, {"fogEnd", 30}});
    EXPECT_TRUE(near(at(0, 0), {154, 154, 154}, 4)) << "the corner";
    EXPECT_TRUE(near(at(32, 32), {128, 128, 128})) << "the middle";

    // The picture follows what it shows: a block moved, then destroyed.
    frame(ground, fromPicture);
    world->find("Block")->transform().setPosition({4, 1.5f, -4});
    step();
    EXPECT_TRUE(near(at(16, 16), {128, 128, 128})) << "where the block was";
    EXPECT_TRUE(near(at(48, 48), {255, 0, 0})) << "where it went";
    world->destroy(world->find("Block"));
    step();
    step();
    EXPECT_TRUE(near(at(48, 48), {128, 128, 128})) << "gone";
}

}  // namespace gl_renderer_test
}  // namespace
