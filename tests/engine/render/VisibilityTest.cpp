/*
 * Checks which mesh renderers count as visible after a world step and which cameras are given them
 * to draw. Every test loads a small scene from inline JSON, steps the world, then reads isVisible
 * on the renderers; the two-camera test also reads the calls RecordingBackend noted. Poses, layers
 * and masks take effect in World::step, so they have to be set before the step whose result is
 * checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {
namespace visibility_test {

using engine::Camera;
using engine::GameObject;
using engine::Json;
using engine::MeshRenderer;
using engine::Vec3;
using engine::World;

namespace {

// Records what the render step hands to the backend.
class RecordingBackend : public engine::RenderBackend {
public:
    struct Call {
        std::string camera;
        std::vector<std::string> visible;
    };
    // Holds the latest frame only, in drawing order, since beginFrame clears it; frames and
    // canvasPasses keep adding up.
    std::vector<Call> calls;
    int frames = 0, canvasPasses = 0;
    void beginFrame(World&) override { ++frames; calls.clear(); }
    void drawCamera(World&, Camera& cam, const std::vector<MeshRenderer*>& visible) override {
        Call c{cam.gameObject().name, {}};
        for (MeshRenderer* r : visible) c.visible.push_back(r->gameObject().name);
        calls.push_back(c);
    }
    void drawCanvases(World&) override { ++canvasPasses; }
};

// A camera at the origin looking along +z (fov 60, near 0.3, far 1000, 1280 x 720) and a unit cube.
const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": {"Camera": {"cullingMask": -33}}},
    {"name": "Box", "components": {"MeshRenderer": {"mesh": "cube"}}}
]})";

// Builds a new world for each call, so no pose, layer or flag carries over from one case to the
// next.
bool visibleAt(const Vec3& position, const Vec3& scale, const Vec3& euler, int layer) {
    World w;
    w.loadSceneFromJson(Json::parse(kScene), "visibility.json");
    GameObject* box = w.findAny("Box");
    box->transform().setPosition(position);
    box->transform().setLocalScale(scale);
    box->transform().setEulerAngles(euler);
    // The scene's mask -33 has every bit set except bit 5 (value 32), so layer 5 is culled and
    // layer 4 is drawn.
    box->layer = layer;
    w.step(1.0f / 60);
    return box->getComponent<MeshRenderer>()->isVisible;
}

TEST(Visibility, DrawnThisFrameFollowsTheFrustumAndTheCullingMask) {
    struct Case { const char* what; Vec3 position, scale, euler; int layer; bool visible; };
    // The cube reaches 0.5 each way before scaling. At z = -0.3 it ends at 0.2, short of the near
    // plane; at y = 6.2 its lower edge is 5.7, under 5.77. Scaled by 30 about z = -10 it spans -25
    // to 5. Turned 90 degrees at x = 20, its length of 20 runs along x from 10 to 30, and the view
    // reaches about 10.26 sideways at depth 10.
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, {1, 1, 1}, {0, 0, 0}, 0, true},
        {"behind", {0, 0, -10}, {1, 1, 1}, {0, 0, 0}, 0, false},
        {"beyond the far plane", {0, 0, 1001}, {1, 1, 1}, {0, 0, 0}, 0, false},
        {"nearer than the near plane", {0, 0, -0.3f}, {1, 1, 1}, {0, 0, 0}, 0, false},
        {"far off to the right", {40, 0, 10}, {1, 1, 1}, {0, 0, 0}, 0, false},
        {"above the view", {0, 20, 10}, {1, 1, 1}, {0, 0, 0}, 0, false},
        // Vertical half-angle 30 deg: at depth 10 the view reaches y = 5.77; the cube's top edge decides.
        {"just overlapping the top edge", {0, 6.2f, 10}, {1, 1, 1}, {0, 0, 0}, 0, true},
        {"centre outside, scaled into view", {0, 0, -10}, {1, 1, 30}, {0, 0, 0}, 0, true},
        {"outside, turned into view", {20, 0, 10}, {1, 1, 20}, {0, 90, 0}, 0, true},
        {"outside, turned away", {20, 0, 10}, {1, 1, 6}, {0, 0, 0}, 0, false},
        {"in view but culled by the mask", {0, 0, 10}, {1, 1, 1}, {0, 0, 0}, 5, false},
        {"in view on another layer", {0, 0, 10}, {1, 1, 1}, {0, 0, 0}, 4, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleAt(c.position, c.scale, c.euler, c.layer), c.visible) << c.what;
}

TEST(Visibility, ResetsEveryFrameAndDropsDisabledRenderers) {
    World w;
    w.loadSceneFromJson(Json::parse(kScene), "visibility.json");
    GameObject* box = w.findAny("Box");
    auto* r = box->getComponent<MeshRenderer>();
    box->transform().setPosition({0, 0, 10});
    w.step(1.0f / 60);
    EXPECT_TRUE(r->isVisible);
    box->transform().setPosition({0, 0, -10});
    w.step(1.0f / 60);
    EXPECT_FALSE(r->isVisible) << "moved out of view";
    box->transform().setPosition({0, 0, 10});
    w.step(1.0f / 60);
    // No step follows before the next check, so disabling has to take isVisible down at once.
    r->setEnabled(false);
    EXPECT_FALSE(r->isVisible) << "a disabled renderer is not drawn";
    w.step(1.0f / 60);
    EXPECT_FALSE(r->isVisible);
    // Enabled again first, so that the inactive object alone accounts for the result.
    r->setEnabled(true);
    box->setActive(false);
    w.step(1.0f / 60);
    EXPECT_FALSE(r->isVisible) << "inactive object";
    box->setActive(true);
    w.findAny("Main Camera")->setActive(false);
    w.step(1.0f / 60);
    EXPECT_FALSE(r->isVisible) << "no camera";
    EXPECT_EQ(w.render().lastVisibleCount(), 0);
}

TEST(Visibility, AnyCameraMakesARendererVisibleAndEachCameraGetsItsOwnList) {
    World w;
    // The HUD camera is listed first but has depth 1, so file order and drawing order differ. Its
    // mask 32 is bit 5 alone. NoMesh shares its position with Ahead, so only the missing mesh
    // keeps it out.
    w.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "HUD Camera", "position": [0, 100, 0], "components": {"Camera": {"depth": 1, "cullingMask": 32, "orthographic": true}}},
        {"name": "Main Camera", "components": {"Camera": {"cullingMask": -33}}},
        {"name": "Ahead", "position": [0, 0, 10], "components": {"MeshRenderer": {"mesh": "cube"}}},
        {"name": "Gauge", "layer": 5, "position": [0, 100, 2], "components": {"MeshRenderer": {"mesh": "quad"}}},
        {"name": "GaugeSeenByMain", "layer": 5, "position": [0, 0, 12], "components": {"MeshRenderer": {"mesh": "quad"}}},
        {"name": "NoMesh", "position": [0, 0, 10], "components": {"MeshRenderer": {}}}
    ]})"), "two-cameras.json");
    auto backend = std::make_unique<RecordingBackend>();
    // Taken before the move: the render system owns the backend afterwards, and rec is good only
    // while w keeps it.
    RecordingBackend* rec = backend.get();
    w.render().setBackend(std::move(backend));
    w.step(1.0f / 60);

    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].camera, "Main Camera") << "lowest depth first";
    EXPECT_EQ(rec->calls[0].visible, (std::vector<std::string>{"Ahead"}));
    EXPECT_EQ(rec->calls[1].camera, "HUD Camera");
    EXPECT_EQ(rec->calls[1].visible, (std::vector<std::string>{"Gauge"}));
    // Two cameras but one canvas pass: canvases are drawn once a frame, not once per camera.
    EXPECT_EQ(rec->canvasPasses, 1);
    EXPECT_TRUE(w.findAny("Gauge")->getComponent<MeshRenderer>()->isVisible);
    EXPECT_FALSE(w.findAny("GaugeSeenByMain")->getComponent<MeshRenderer>()->isVisible)
        << "in front of the main camera, but its layer is only in the HUD camera's mask";
    EXPECT_FALSE(w.findAny("NoMesh")->getComponent<MeshRenderer>()->isVisible);
    EXPECT_EQ(w.render().lastVisibleCount(), 2);

    // Raising the main camera's depth reorders the passes.
    w.findAny("Main Camera")->getComponent<Camera>()->depth = 3;
    w.step(1.0f / 60);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].camera, "HUD Camera");
}

TEST(Visibility, OrthographicFrustum) {
    struct Case { Vec3 position; bool visible; };
    // Size 5 (half height), aspect 16/9: the view spans x in [-8.89, 8.89] and y in [-5, 5].
    const Case cases[] = {{{8.5f, 0, 5}, true}, {{9.6f, 0, 5}, false}, {{0, -5.4f, 5}, true}, {{0, -5.6f, 5}, false},
                          {{0, 0, 0.1f}, true}, {{0, 0, -1}, false}};
    // With half a unit on each side, x = 8.5 starts at 8.0 and shows, while 9.6 starts at 9.1,
    // past 8.89. Likewise -5.4 reaches up to -4.9, but -5.6 only to -5.1.
    for (const auto& c : cases) {
        World w;
        w.loadSceneFromJson(Json::parse(R"({"objects": [
            {"name": "Cam", "components": {"Camera": {"orthographic": true, "orthographicSize": 5}}},
            {"name": "Box", "components": {"MeshRenderer": {"mesh": "cube"}}}]})"), "ortho.json");
        w.findAny("Box")->transform().setPosition(c.position);
        w.step(1.0f / 60);
        EXPECT_EQ(w.findAny("Box")->getComponent<MeshRenderer>()->isVisible, c.visible)
            << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }
}

}  // namespace

}  // namespace visibility_test
}  // namespace
