/*
 * Checks how a camera turns points between world, viewport and screen space, and how its rays,
 * matrices and camera lists follow from its settings. Most tests place a camera in a new World,
 * convert a point, and compare the result with a hand-worked number or with the way back. Viewport
 * coordinates run from 0 to 1 across the view, screen coordinates are pixels counted from the
 * bottom left, and z is the depth along the camera's forward axis in both. The last test loads a
 * small scene to see which cameras are listed and which one is the main camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"

namespace {
namespace camera_test {

using engine::Camera;
using engine::Vec3;
using engine::World;

namespace {

namespace math = engine::math;

// Compares axis by axis with an absolute tolerance, so callers allow more for large coordinates.
// The text tells apart several checks in one test.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Angles are in degrees, and with all of them zero the camera looks along +z. Settings not passed
// here keep the component's defaults, which some tests rely on.
Camera* makeCamera(World& w, const Vec3& position, const Vec3& euler, bool ortho = false) {
    auto* o = w.createObject("Cam");
    o->transform().setPosition(position);
    o->transform().setEulerAngles(euler);
    auto* c = o->addComponent<Camera>();
    c->orthographic = ortho;
    return c;
}

TEST(Camera, ViewportAndWorldRoundTrip) {
    struct Case { Vec3 position, euler; bool ortho; float fov; Vec3 viewport; };
    // The cases mix turned and moved cameras, narrow and wide views, both projections and points
    // near the edges, so a swapped axis or a missing rotation cannot cancel out in all of them.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 60, {0.5f, 0.5f, 10}},
        {{3, -2, 7}, {20, 130, 15}, false, 60, {0.1f, 0.9f, 4}},
        {{-50, 10, 5}, {-35, -70, 0}, false, 25, {0.95f, 0.05f, 250}},
        {{1, 2, 3}, {10, 45, 30}, true, 60, {0.2f, 0.7f, 3}},
        {{0, 0, 0}, {0, 0, 0}, false, 90, {1.2f, -0.3f, 2}},   // outside the view still converts
    };
    for (const auto& c : cases) {
        World w;
        Camera* cam = makeCamera(w, c.position, c.euler, c.ortho);
        cam->fieldOfView = c.fov;
        Vec3 world = cam->viewportToWorldPoint(c.viewport);
        expectNear(cam->worldToViewportPoint(world), c.viewport, 1e-4f, "viewport -> world -> viewport");
        // z is the depth along the camera's forward axis.
        EXPECT_NEAR(glm::dot(world - c.position, cam->transform().forward()), c.viewport.z, 1e-3f);
        Vec3 screen = cam->worldToScreenPoint(world);
        expectNear(cam->screenToWorldPoint(screen), world, 1e-3f, "screen -> world");
    }
}

TEST(Camera, CentreOfTheViewSitsStraightAhead) {
    World w;
    Camera* cam = makeCamera(w, {4, 5, -6}, {15, 200, 10});
    Vec3 p = cam->viewportToWorldPoint({0.5f, 0.5f, 10});
    expectNear(p, Vec3{4, 5, -6} + cam->transform().forward() * 10.0f, 1e-4f, "centre point");
}

TEST(Camera, WorldToScreenPointFollowsTheFieldOfViewAndAspect) {
    World w;   // 1280 x 720
    Camera* cam = makeCamera(w, {0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 60;
    // tan(30 deg) = 0.577350, aspect 16/9: u = 0.5 + 0.5 * x / (z * 0.57735 * 1.77778), v = 0.5 + 0.5 * y / (z * 0.57735).
    struct Case { Vec3 world, screen; };
    // For the second row the half width at depth 10 is 10 * 0.57735 * 1.77778 = 10.264, so u = 0.5
    // + 0.5 / 10.264 = 0.54871, and times 1280 that is 702.354. The last row divides by a negative
    // depth, which flips the offset from the centre: 1280 - 702.354 = 577.646.
    const Case cases[] = {
        {{0, 0, 10}, {640, 360, 10}},
        {{1, 0.5f, 10}, {702.354f, 391.177f, 10}},
        {{-2, -1, 5}, {390.584f, 235.292f, 5}},
        {{1, 0.5f, -10}, {577.646f, 328.823f, -10}},   // behind the camera: mirrored
    };
    for (const auto& c : cases) expectNear(cam->worldToScreenPoint(c.world), c.screen, 0.01f, "worldToScreenPoint");

    // A turned and moved camera gives the same picture of a point that moved with it.
    Camera* turned = makeCamera(w, {10, 20, 30}, {0, 90, 0});
    turned->fieldOfView = 60;
    // The offset of the second case above is carried along with the camera's turn and position, so
    // the same pixel must come out.
    Vec3 p = Vec3{10, 20, 30} + math::rotate(turned->transform().rotation(), Vec3{1, 0.5f, 10});
    expectNear(turned->worldToScreenPoint(p), {702.354f, 391.177f, 10}, 0.01f, "turned camera");
}

TEST(Camera, RaysThroughTheScreen) {
    World w;
    Camera* cam = makeCamera(w, {2, 3, 4}, {-20, 60, 5});
    cam->nearClipPlane = 0.5f;
    // Through the centre the ray looks straight ahead from the near plane.
    engine::Ray centre = cam->screenPointToRay({640, 360, 123});
    expectNear(centre.direction, cam->transform().forward(), 1e-5f, "centre direction");
    // The origin is 0.5 ahead, the near distance, so the 123 passed as the screen point's z has no
    // say in it.
    expectNear(centre.origin, Vec3{2, 3, 4} + cam->transform().forward() * 0.5f, 1e-5f, "centre origin");

    // Off centre it starts on the near plane and passes through the same screen point further out.
    Vec3 screen{100, 650, 0};
    engine::Ray ray = cam->screenPointToRay(screen);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    // Only the part along forward equals the near distance; off centre, the straight line from the
    // camera to the origin is longer.
    EXPECT_NEAR(glm::dot(ray.origin - Vec3{2, 3, 4}, cam->transform().forward()), 0.5f, 1e-4f);
    Vec3 far = cam->screenToWorldPoint({screen.x, screen.y, 40});
    expectNear(glm::normalize(far - ray.origin), ray.direction, 1e-4f, "ray passes the screen point");
    // The same pixel as a fraction of the 1280 x 720 screen.
    expectNear(cam->viewportPointToRay({100.0f / 1280, 650.0f / 720, 0}).direction, ray.direction, 1e-5f, "viewport ray");
}

TEST(Camera, OrthographicViewsAreParallel) {
    World w;   // 1280 x 720
    // From z = -10, depth is world z plus 10. Depth 3 is therefore z = -7, and the points at z =
    // 100 and z = -5 lie at depths 110 and 5, which is the difference of 105 checked below.
    Camera* cam = makeCamera(w, {0, 0, -10}, {0, 0, 0}, true);
    cam->orthographicSize = 5;
    // The size is half the view height; the width follows the aspect.
    expectNear(cam->viewportToWorldPoint({0, 0, 3}), {-5 * 16.0f / 9, -5, -7}, 1e-4f, "bottom-left");
    expectNear(cam->viewportToWorldPoint({1, 1, 3}), {5 * 16.0f / 9, 5, -7}, 1e-4f, "top-right");
    // Depth does not move a point across the view.
    expectNear(cam->worldToViewportPoint({2, 1, 100}), cam->worldToViewportPoint({2, 1, -5}) + Vec3{0, 0, 105}, 1e-5f, "depth");
    for (Vec3 s : {Vec3{0, 0, 0}, Vec3{1280, 720, 0}, Vec3{300, 40, 0}}) {
        engine::Ray r = cam->screenPointToRay(s);
        expectNear(r.direction, Vec3{0, 0, 1}, 1e-6f, "orthographic ray");
        Vec3 onNear = cam->screenToWorldPoint({s.x, s.y, cam->nearClipPlane});
        expectNear(r.origin, onNear, 1e-4f, "ray origin on the near plane");
    }
}

TEST(Camera, AspectAndPixelSizeComeFromTheScreen) {
    struct Case { int w, h; float overrideAspect, aspect; };
    // An override of 0 means the aspect comes from the screen, as in 768 / 1024 = 0.75. An
    // override of 2 changes the aspect but not the pixel size. A screen of 0 x 0 must give 1 and
    // not a division by zero.
    const Case cases[] = {{1280, 720, 0, 16.0f / 9}, {720, 720, 0, 1}, {768, 1024, 0, 0.75f}, {1280, 720, 2, 2}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        World w;
        w.device().screenWidth = c.w;
        w.device().screenHeight = c.h;
        Camera* cam = makeCamera(w, {0, 0, 0}, {0, 0, 0});
        cam->aspectOverride = c.overrideAspect;
        EXPECT_FLOAT_EQ(cam->aspect(), c.aspect) << c.w << "x" << c.h;
        EXPECT_EQ(cam->pixelWidth(), c.w);
        EXPECT_EQ(cam->pixelHeight(), c.h);
    }
    // A square screen widens nothing: the corner of the view is as far right as it is up.
    World w;
    w.device().screenWidth = w.device().screenHeight = 720;
    Camera* cam = makeCamera(w, {0, 0, 0}, {0, 0, 0});
    Vec3 corner = cam->viewportToWorldPoint({1, 1, 1});
    EXPECT_NEAR(corner.x, corner.y, 1e-5f);
    // The camera's default field of view counts here: half of 60 degrees is 30, and at depth 1 the
    // top edge is at tan(30 deg), about 0.577.
    EXPECT_NEAR(corner.y, std::tan(30 * math::kDeg2Rad), 1e-5f);
}

TEST(Camera, GlMatricesAgreeWithTheConversions) {
    World w;
    Camera* cam = makeCamera(w, {5, -3, 8}, {25, -140, 12});
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 500;
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        // Built inside the loop because the projection depends on the flag just set.
        glm::mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
        for (Vec3 v : {Vec3{0.5f, 0.5f, 10}, Vec3{0.1f, 0.8f, 3}, Vec3{0.9f, 0.2f, 300}}) {
            Vec3 p = cam->viewportToWorldPoint(v);
            glm::vec4 clip = vp * glm::vec4(p, 1);
            // The division below needs a w other than zero, and a negative one would mirror the
            // point.
            ASSERT_GT(clip.w, 0) << "in front of the camera";
            Vec3 ndc = Vec3(clip) / clip.w;
            // GL's range from -1 to 1 is mapped to 0 to 1, so a viewport x of 0.1 belongs to an
            // ndc x of -0.8.
            EXPECT_NEAR((ndc.x + 1) / 2, v.x, 1e-4f);
            EXPECT_NEAR((ndc.y + 1) / 2, v.y, 1e-4f);
            // The depths 3, 10 and 300 all lie between the near plane at 0.5 and the far plane at
            // 500, so none may land on or past an end.
            EXPECT_GT(ndc.z, -1);
            EXPECT_LT(ndc.z, 1);
            // Forward is GL's -z in view space.
            EXPECT_NEAR((cam->viewMatrix() * glm::vec4(p, 1)).z, -v.z, 1e-3f);
        }
    }
    // The near and far planes land on the ends of GL's depth range.
    cam->orthographic = false;
    // Worked out again because the loop ended with the orthographic projection.
    glm::mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
    for (auto [depth, ndcZ] : {std::pair{0.5f, -1.0f}, std::pair{500.0f, 1.0f}}) {
        glm::vec4 clip = vp * glm::vec4(cam->viewportToWorldPoint({0.5f, 0.5f, depth}), 1);
        EXPECT_NEAR(clip.z / clip.w, ndcZ, 1e-3f);
    }
}

TEST(Camera, MainAndAllCameras) {
    World w;
    // The cameras are not listed in depth order, so a result that merely kept the file's order
    // would fail. "Off" and "Disabled" cover the two ways out of the list: an inactive object and
    // a disabled component.
    w.loadSceneFromJson(engine::Json::parse(R"({"objects": [
        {"name": "HUD", "tag": "CameraHUD", "components": {"Camera": {"depth": 5}}},
        {"name": "Main Camera", "components": {"Camera": {"depth": -1}}},
        {"name": "Tagged", "tag": "MainCamera", "components": {"Camera": {"depth": 0}}},
        {"name": "Off", "active": false, "components": {"Camera": {"depth": 1}}},
        {"name": "Disabled", "components": {"Camera": {"depth": 2}}}
    ]})"), "cameras.json");
    w.findAny("Disabled")->getComponent<Camera>()->setEnabled(false);

    // The tag wins over the name.
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name, "Tagged");
    std::vector<std::string> order;
    for (Camera* c : Camera::allCameras()) order.push_back(c->gameObject().name);
    // Sorted by rising depth: -1, 0, 5.
    EXPECT_EQ(order, (std::vector<std::string>{"Main Camera", "Tagged", "HUD"}));

    w.findAny("Tagged")->setActive(false);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject().name, "Main Camera");
    w.findAny("Main Camera")->getComponent<Camera>()->setEnabled(false);
    // "HUD" is still active and enabled, but with neither the tag nor the name it does not stand
    // in as the main camera.
    EXPECT_EQ(Camera::main(), nullptr);
    w.findAny("Off")->setActive(true);
    order.clear();
    for (Camera* c : Camera::allCameras()) order.push_back(c->gameObject().name);
    // Switched on, "Off" takes its place by its depth of 1, ahead of the 5 of "HUD".
    EXPECT_EQ(order, (std::vector<std::string>{"Off", "HUD"}));
}

}  // namespace

}  // namespace camera_test
}  // namespace
