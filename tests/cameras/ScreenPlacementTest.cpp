// Placement against cameras: pinned to a spot of the HUD camera's view, at the left edge of an
// orthographic view, and the one-time reframing for square screens.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/AutoScreenPosition.h"
#include "cameras/BlackBerryCameraResize.h"
#include "cameras/MinimapPosition.h"
#include "cameras/ScreenViewport.h"
#include "engine/mediation/MediationAgent.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"

namespace {
namespace screen_placement_test {

using engine::Camera;
using engine::GameObject;
using engine::Vec3;

namespace {

// One frame at 60 per second, so the 60-step banner loops below cover one second of world time.
constexpr float kDt = 1.0f / 60;

// Creates a named object in the world, poses it and only then adds the camera, so the camera is in
// place before the first step. The returned pointer is borrowed from the world and must not
// outlive it.
Camera* makeCamera(engine::World& world, const std::string& name, const Vec3& position, const Vec3& euler) {
    GameObject* o = world.createObject(name);
    o->transform().setPosition(position);
    o->transform().setEulerAngles(euler);
    return o->addComponent<Camera>();
}

// Compares axis by axis, so the tolerance bounds each coordinate and not the length of the
// difference. The failure text carries the caller's label, which tells the rows of a table apart.
void expectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(AutoScreenPosition, SitsOnItsSpotOfTheHudViewAtItsDistance) {
    struct Case {
        Vec3 spot;
        float right, up;   // expected offsets along the camera's right and up axes, in units of depth
    };
    // 60 degrees vertical on a 1280 x 720 screen: half heights tan(30) per unit of depth.
    const float t = std::tan(30 * engine::math::kDeg2Rad), a = 1280.0f / 720.0f;
    // The view runs from 0 to 1 across the screen with its middle at 0.5, so a spot lies (spot -
    // 0.5) * 2 half views from the centre. For {0.75, 0.25, 20} that is half a half view to the
    // right and down: t is about 0.577 and a about 1.778, giving 0.513 right and -0.289 up per
    // unit, or 10.26 and -5.77 units at depth 20.
    const Case cases[] = {
        {{0.5f, 0.5f, 10}, 0, 0},
        {{0, 0, 10}, -t * a, -t},
        {{1, 1, 4}, t * a, t},
        {{0.75f, 0.25f, 20}, 0.5f * t * a, -0.5f * t},
    };
    // A new world for each row keeps one tagged camera in play and gives the pin its first frame
    // again.
    for (const Case& c : cases) {
        engine::World world;
        Camera* hud = makeCamera(world, "HUD Camera", {3, -1000, 7}, {10, 40, 0});
        // The test never assigns the pin's camera, so this tag is what the pin has to find it by;
        // the last check of the loop confirms that the reference was filled in.
        hud->gameObject().tag = "CameraHUD";
        GameObject* pinned = world.createObject("Pinned");
        auto* pin = pinned->addComponent<AutoScreenPosition>();
        pin->position = c.spot;
        world.step(kDt);
        const engine::Transform& ct = hud->transform();
        // The depth scales the forward axis and both offsets together, so spot.z is measured along
        // the view direction. A corner pin at depth 10 is therefore more than 10 units away from
        // the camera itself.
        const Vec3 expected = ct.position() + (ct.forward() + ct.right() * c.right + ct.up() * c.up) * c.spot.z;
        expectNear(pinned->transform().position(), expected, 1e-3f, "spot " + std::to_string(c.spot.x) + ", " + std::to_string(c.spot.y));
        EXPECT_EQ(pin->cameraHUD.get(), hud);
    }
}

TEST(AutoScreenPosition, CentreIsTenUnitsInFrontOfTheHudCameraAndFollowsIt) {
    engine::World world;
    Camera* hud = makeCamera(world, "HUD Camera", {0, -1000, 0}, {0, 0, 0});
    hud->gameObject().tag = "CameraHUD";
    GameObject* pinned = world.createObject("Pinned");
    pinned->addComponent<AutoScreenPosition>()->position = {0.5f, 0.5f, 10};
    world.step(kDt);
    expectNear(pinned->transform().position(), {0, -1000, 10}, 1e-4f, "at the centre, 10 units out");
    // The camera moves and turns after the pin was placed once, which a one-time placement would
    // miss. With a yaw of 90 degrees forward is +x, so 10 units ahead of {50, 20, -5} is {60, 20,
    // -5}.
    hud->transform().setPosition({50, 20, -5});
    hud->transform().setEulerAngles({0, 90, 0});
    world.step(kDt);
    expectNear(pinned->transform().position(), {60, 20, -5}, 1e-3f, "every frame after the camera");
}

// A camera does exist here but carries no HUD tag, so the pin must not fall back on it. The object
// starts away from the origin to make an unwanted reset to zero visible, and the comparison is
// exact because nothing may write the position.
TEST(AutoScreenPosition, WithoutAHudCameraPlacesNothing) {
    engine::World world;
    makeCamera(world, "Other Camera", {0, 0, 0}, {0, 0, 0});
    GameObject* pinned = world.createObject("Pinned");
    pinned->transform().setPosition({1, 2, 3});
    pinned->addComponent<AutoScreenPosition>()->position = {0.5f, 0.5f, 10};
    world.step(kDt);
    EXPECT_EQ(pinned->transform().position(), (Vec3{1, 2, 3}));
}

// Offsets are pixels of a 720-high screen from a corner of the view (or of the safe area), scaled
// with the screen's height; a banner moves a safe-area pin down by its strip.
TEST(AutoScreenPosition, AnOffsetKeepsItsGapToTheCornerOnEveryScreenAndTheSafeAreaKeepsItBelowABanner) {
    struct Case {
        const char* name;
        int width, height;
        Vec3 spot;
        engine::Vec2 offset;
        bool safeArea, banner;
        float x, y;          // the pin's point on the screen, pixels from the bottom-left
    };
    // The offset is multiplied by height / 720 and added to the chosen corner. At 2340 x 1080 the
    // factor is 1.5, so 232 becomes 348 and the top edge gives 1080 - 24 * 1.5 = 1044. Width plays
    // no part, which is why 4:3 and 21:9 share a result. The banner takes 80 pixels off the top of
    // a 720-high screen: 640 - 24 = 616.
    const Case cases[] = {
        {"top-left, 4:3", 960, 720, {0, 1, 10}, {232, -24}, false, false, 232, 696},
        {"top-left, 21:9", 1680, 720, {0, 1, 10}, {232, -24}, false, false, 232, 696},
        {"scaled with the height", 2340, 1080, {0, 1, 10}, {232, -24}, false, false, 348, 1044},
        {"top-right", 1280, 720, {1, 1, 10}, {-56, -187}, false, false, 1224, 533},
        {"no banner: the safe area is the screen", 960, 720, {0, 1, 10}, {232, -24}, true, false, 232, 696},
        {"below a banner", 960, 720, {0, 1, 10}, {232, -24}, true, true, 232, 616},
        {"a banner does not move a pin that ignores it", 960, 720, {0, 1, 10}, {232, -24}, false, true, 232, 696},
        {"the foot of the safe area stays", 960, 720, {0.5f, 0, 10}, {0, 20}, true, true, 480, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        world.device().screenWidth = c.width;
        world.device().screenHeight = c.height;
        Camera* hud = makeCamera(world, "HUD Camera", {0, -1000, 0}, {0, 0, 0});
        hud->gameObject().tag = "CameraHUD";
        hud->orthographic = true;
        // Half the view's height in world units, so 720 pixels span 14 units. The pin has to turn
        // its pixel offset into world units through this size.
        hud->orthographicSize = 7;
        if (c.banner) {
            world.mediation().init("85460dcd5");
            world.mediation().loadBanner(engine::BannerSize::Smart, engine::BannerPosition::Top);
            // The banner is given a second to appear. The assertion after the loop stops the row
            // if it did not, since the rows that ignore the banner would pass without one.
            for (int i = 0; i < 60; ++i) world.step(kDt);
            ASSERT_TRUE(world.mediation().bannerVisible());
        }
        // The pin is created once the banner is up and gets a single frame, so its first placement
        // must already take the banner into account.
        GameObject* pinned = world.createObject("Pinned");
        auto* pin = pinned->addComponent<AutoScreenPosition>();
        pin->position = c.spot;
        pin->offset = c.offset;
        pin->safeArea = c.safeArea;
        world.step(kDt);
        // Projecting the result back through the camera lets the table be written in screen
        // pixels. The z of the projected point is the depth in front of the camera, which the
        // offset must leave unchanged.
        Vec3 seen = hud->worldToScreenPoint(pinned->transform().position());
        EXPECT_NEAR(seen.x, c.x, 0.01f);
        EXPECT_NEAR(seen.y, c.y, 0.01f);
        EXPECT_NEAR(seen.z, c.spot.z, 1e-4f) << "at its distance in front of the camera";
    }
}

TEST(ScreenViewport, LaysTheCameraOutInPixelsFromACornerOfTheSafeArea) {
    struct Case {
        const char* name;
        int width, height;
        engine::Vec2 anchor, pivot, offset, size;
        bool banner;
        engine::Vec4 pixels;   // x, y, width, height from the bottom-left
    };
    // The anchor picks a point of the safe area, the offset moves it, and the pivot says which
    // point of the rectangle lands there. In the first row the top-left corner is (0, 720), the
    // offset gives (12, 708), and a top-left pivot puts the bottom edge at 708 - 204 = 504. Under
    // the banner the same sum starts at 640 and gives 424. The gauge starts at 1280 / 2 + 4 = 644.
    const Case cases[] = {
        {"a square map in the top-left corner, 4:3", 960, 720, {0, 1}, {0, 1}, {12, -12}, {204, 204}, false, {12, 504, 204, 204}},
        {"the same square on 21:9", 1680, 720, {0, 1}, {0, 1}, {12, -12}, {204, 204}, false, {12, 504, 204, 204}},
        {"scaled with the height", 2340, 1080, {0, 1}, {0, 1}, {12, -12}, {204, 204}, false, {18, 756, 306, 306}},
        {"moved below a banner", 960, 720, {0, 1}, {0, 1}, {12, -12}, {204, 204}, true, {12, 424, 204, 204}},
        {"a gauge at the foot, right of centre", 1280, 720, {0.5f, 0}, {0, 0}, {4, 12}, {180, 120}, true, {644, 12, 180, 120}},
        {"no size: the whole safe area", 960, 720, {0, 0}, {0, 0}, {0, 0}, {0, 0}, true, {0, 0, 960, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        world.device().screenWidth = c.width;
        world.device().screenHeight = c.height;
        if (c.banner) {
            world.mediation().init("85460dcd5");
            world.mediation().loadBanner(engine::BannerSize::Smart, engine::BannerPosition::Top);
            for (int i = 0; i < 60; ++i) world.step(kDt);
            ASSERT_TRUE(world.mediation().bannerVisible());
        }
        Camera* cam = makeCamera(world, "Map Camera", {0, 0, 0}, {0, 0, 0});
        // The viewport component sits on the camera's own object; the test hands it no camera
        // reference.
        auto* vp = cam->gameObject().addComponent<ScreenViewport>();
        vp->anchor = c.anchor;
        vp->pivot = c.pivot;
        vp->offset = c.offset;
        vp->size = c.size;
        world.step(kDt);
        // The camera's rect holds fractions of the whole screen, not of the safe area. Its x and z
        // are scaled by the width, and its y and w by the height, to compare them with the table's
        // pixels.
        EXPECT_NEAR(cam->rect.x * float(c.width), c.pixels.x, 0.01f);
        EXPECT_NEAR(cam->rect.y * float(c.height), c.pixels.y, 0.01f);
        EXPECT_NEAR(cam->rect.z * float(c.width), c.pixels.z, 0.01f);
        EXPECT_NEAR(cam->rect.w * float(c.height), c.pixels.w, 0.01f);
    }
}

// The viewport exists before the banner is requested, so the loop passes through frames without a
// banner as well as frames with one.
TEST(ScreenViewport, FollowsTheBannerAsItComesAndGoes) {
    engine::World world;
    world.device().screenWidth = 960;
    world.device().screenHeight = 720;
    Camera* cam = makeCamera(world, "Map Camera", {0, 0, 0}, {0, 0, 0});
    auto* vp = cam->gameObject().addComponent<ScreenViewport>();
    // Anchor and pivot are both the top-left corner and no offset is set, so the top edge of the
    // map should coincide with the top of the safe area.
    vp->anchor = vp->pivot = {0, 1};
    vp->size = {200, 200};
    world.mediation().init("85460dcd5");
    world.mediation().loadBanner(engine::BannerSize::Smart, engine::BannerPosition::Top);
    // Kept outside the loop so that the last frame's value can be checked afterwards. Without that
    // check the loop would also pass if the banner never came up and the edge stayed at 720.
    float top = 720;
    for (int i = 0; i < 60; ++i) {
        // Visibility is read after the step, so the viewport must react in the same frame in which
        // the banner appears; a delay of one frame fails the assertion.
        world.step(kDt);
        // In every frame the map ends where the banner begins (or at the screen's top).
        float bannerBottom = world.mediation().bannerVisible() ? 640.0f : 720.0f;
        top = (cam->rect.y + cam->rect.w) * 720;
        ASSERT_NEAR(top, bannerBottom, 0.01f) << "frame " << i;
    }
    EXPECT_NEAR(top, 640, 0.01f);
    world.mediation().hideBanner();
    // One frame must be enough to give the strip back to the map.
    world.step(kDt);
    EXPECT_NEAR((cam->rect.y + cam->rect.w) * 720, 720, 0.01f);
}

TEST(MinimapPosition, LandsHalfTheViewWidthLeftOfThePivot) {
    struct Case {
        float size, aspect, pivotX, expected;
    };
    // Half the view's width is the orthographic size times the aspect, taken off the pivot's x: 0
    // - 5 * 1.5 = -7.5, 2 - 7.5 = -5.5, and -10 - 180 * 0.5 = -100.
    for (const Case& c : {Case{5, 1.5f, 0, -7.5f}, Case{5, 1.5f, 2, -5.5f}, Case{180, 0.5f, -10, -100}}) {
        engine::World world;
        Camera* cam = makeCamera(world, "Map Camera", {0, 0, 0}, {0, 0, 0});
        cam->orthographic = true;
        cam->orthographicSize = c.size;
        // The override fixes the aspect for the row, so the expected value does not depend on the
        // screen's size.
        cam->aspectOverride = c.aspect;
        // Pivot and placed object are both children of the camera, so their local x values share
        // one frame and can be compared directly. The pivot's y and z of 9 differ from those of
        // the placed object, which exposes a copy of the whole vector.
        GameObject* pivot = world.createObject("Pivot", &cam->transform());
        pivot->transform().setLocalPosition({c.pivotX, 9, 9});
        GameObject* placed = world.createObject("Placed", &cam->transform());
        placed->transform().setLocalPosition({4, 1.5f, 2});
        auto* mp = placed->addComponent<MinimapPosition>();
        mp->currentCamera = cam;
        mp->minimapPivot = &pivot->transform();
        world.step(kDt);
        EXPECT_FLOAT_EQ(placed->transform().localPosition().x, c.expected);
        EXPECT_EQ(placed->transform().localPosition().y, 1.5f) << "y and z stay";
        EXPECT_EQ(placed->transform().localPosition().z, 2);
        // Once only: a later change of the camera is not followed.
        cam->orthographicSize = 2 * c.size;
        // Had the doubled size been followed, the first row would now read -15 instead of -7.5.
        world.step(kDt);
        EXPECT_FLOAT_EQ(placed->transform().localPosition().x, c.expected);
    }
}

TEST(MinimapPosition, AMissingReferenceSkipsThePlacement) {
    engine::World world;
    Camera* cam = makeCamera(world, "Map Camera", {0, 0, 0}, {0, 0, 0});
    cam->orthographic = true;
    // The first pass sets the camera without a pivot, the second the pivot without a camera.
    // Either gap alone must leave the position untouched.
    for (int missing = 0; missing < 2; ++missing) {
        GameObject* placed = world.createObject("Placed");
        placed->transform().setLocalPosition({4, 5, 6});
        auto* mp = placed->addComponent<MinimapPosition>();
        if (missing == 0) mp->currentCamera = cam;
        else mp->minimapPivot = &cam->transform();
        world.step(kDt);
        EXPECT_EQ(placed->transform().localPosition(), (Vec3{4, 5, 6}));
    }
}

TEST(BlackBerryCameraResize, ReframesOnlyOnASquareScreen) {
    struct Case {
        int width, height;
        bool orthographic;
        float sizeOrFov;
        Vec3 newPosition;
        float fov, size;     // expected afterwards
        Vec3 position;
        bool enabled;
    };
    const Vec3 start{1, 2, 3};
    // A row acts when width equals height and the value is not 0. The value then goes to the field
    // of view or to the orthographic size, depending on the projection, and the other one keeps
    // its start of 45 or 5. The component turns itself off once it has acted and stays on when it
    // did nothing, which is what the last column checks.
    const Case cases[] = {
        {1280, 720, false, 60, {9, 9, 9}, 45, 5, start, true},          // not square: nothing
        {720, 720, false, 60, {0, 0, 0}, 60, 5, start, false},          // zero keeps the position
        {720, 720, false, 60, {9, 8, 7}, 60, 5, {9, 8, 7}, false},
        {720, 720, true, 12, {0, 0, 0.0001f}, 45, 12, {0, 0, 0.0001f}, false},   // 1e-8 squared still counts
        {720, 720, true, 12, {0, 0, 0.000001f}, 45, 12, start, false},  // below the vector test: zero
        {720, 720, false, 0, {9, 9, 9}, 45, 5, start, true},            // 0 means do nothing
    };
    for (const Case& c : cases) {
        engine::World world;
        world.device().screenWidth = c.width;
        world.device().screenHeight = c.height;
        Camera* cam = makeCamera(world, "Camera", start, {0, 0, 0});
        cam->orthographic = c.orthographic;
        // Both projection values get known starts whatever the row's projection, so a write to the
        // wrong one shows up.
        cam->fieldOfView = 45;
        cam->orthographicSize = 5;
        auto* resize = cam->gameObject().addComponent<BlackBerryCameraResize>();
        resize->cameraSizeOrFOV = c.sizeOrFov;
        resize->newPosition = c.newPosition;
        world.step(kDt);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " value " + std::to_string(c.sizeOrFov);
        EXPECT_EQ(cam->fieldOfView, c.fov) << what;
        EXPECT_EQ(cam->orthographicSize, c.size) << what;
        EXPECT_EQ(cam->transform().position(), c.position) << what;
        EXPECT_EQ(resize->enabled(), c.enabled) << what;
    }
}

}  // namespace

}  // namespace screen_placement_test
}  // namespace
