// The minimap: its camera above the player turned with the heading, one icon per tracked object that
// comes and goes with it, the icon layer kept from every other camera, and a camera that draws only
// its own rectangle of the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "../opponents/PickupTestWorld.h"
#include "cameras/MinimapView.h"
#include "engine/render/Camera.h"

namespace {
namespace minimap_view_test {

using engine::Camera;
using engine::GameObject;
using engine::Vec3;

namespace {

namespace math = engine::math;

// A world with a player and a minimap camera. The camera draws only the icon layer, and
// MinimapView is told to claim that same layer from the other cameras.
struct MapRig {
    world_test::TestWorld w;
    Camera* camera = nullptr;
    MinimapView* view = nullptr;
    int iconLayer = 0;

    MapRig() {
        iconLayer = w.world.physics().layerIndex("Minimap");
        w.makePlayer({30, 60, -20});
        GameObject* o = w.world.createObject("Minimap Camera");
        o->layer = iconLayer;
        camera = o->addComponent<Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 150;
        camera->cullingMask = 1 << iconLayer;
        view = o->addComponent<MinimapView>();
        view->height = 300;
        // Icons sit this far below the camera, at 300 - 25 = 275, whatever the height of the
        // object they stand for.
        view->iconDepth = 25;
        view->tags = {"enemy", "Player"};
        // Paired with tags by position: the first template serves "enemy", the second "Player".
        // Both lists must stay in the same order.
        view->iconTemplates = {w.tpl("MinimapIconEnemy"), w.tpl("MinimapIconPlayer")};
        view->claimedLayers.value = 1 << iconLayer;
    }
    GameObject* enemy(const Vec3& at, float heading) {
        GameObject* e = w.world.createObject("Enemy");
        e->tag = "enemy";
        e->transform().setPosition(at);
        e->transform().setEulerAngles({0, heading, 0});
        return e;
    }
    std::vector<GameObject*> icons(const std::string& name) const { return w.named(name); }
};

TEST(MinimapView, TheCameraLooksDownOnThePlayerWithItsHeadingUp) {
    MapRig rig;
    for (float heading : {0.0f, 90.0f, 225.0f}) {
        // The pitch of -15 must not reach the map: only the heading turns it, and the camera keeps
        // looking straight down.
        rig.w.player->transform().setEulerAngles({-15, heading, 0});
        rig.w.player->transform().setPosition({30 + heading, 60, -20});
        rig.w.step();
        const engine::Transform& t = rig.camera->transform();
        EXPECT_NEAR(t.position().x, 30 + heading, 1e-4f);
        // The height is absolute, not added to the player's 60.
        EXPECT_EQ(t.position().y, 300);
        EXPECT_NEAR(t.position().z, -20, 1e-4f);
        const Vec3 down = t.forward(), top = t.up();
        EXPECT_NEAR(down.y, -1, 1e-5f);
        // The direction of flight on the ground: at heading 90 it is (1, 0, 0), so the top of the
        // map must point along +x.
        const Vec3 ahead{std::sin(heading * math::kDeg2Rad), 0, std::cos(heading * math::kDeg2Rad)};
        EXPECT_GT(glm::dot(top, ahead), 0.9999f) << "heading " << heading;
    }
}

TEST(MinimapView, OneIconPerTrackedObjectOverItAndTurnedWithIt) {
    MapRig rig;
    GameObject* a = rig.enemy({100, 40, 100}, 30);
    GameObject* b = rig.enemy({-50, 80, 10}, 200);
    rig.w.step();
    std::vector<GameObject*> enemies = rig.icons("MinimapIconEnemy");
    ASSERT_EQ(enemies.size(), 2u);
    ASSERT_EQ(rig.icons("MinimapIconPlayer").size(), 1u);
    // Two enemies and the player.
    EXPECT_EQ(rig.view->iconCount, 3);
    for (GameObject* icon : enemies) {
        EXPECT_EQ(icon->layer, rig.iconLayer);
        EXPECT_EQ(icon->transform().position().y, 275) << "just below the camera, above all ground";
    }
    b->transform().setPosition({-60, 80, 25});
    rig.w.step();
    bool found = false;
    for (GameObject* icon : rig.icons("MinimapIconEnemy")) {
        const Vec3 p = icon->transform().position();
        // The order of the icons is not relied on, so b's icon is found by its new x and z.
        if (std::fabs(p.x + 60) < 1e-4f && std::fabs(p.z - 25) < 1e-4f) {
            found = true;
            EXPECT_NEAR(icon->transform().eulerAngles().y, 200, 1e-3f);
        }
    }
    EXPECT_TRUE(found) << "the icon follows its object";

    // Covers both ways of leaving the map: a is destroyed, while b still exists but is inactive.
    rig.w.world.destroy(a);
    rig.w.step();
    b->setActive(false);
    rig.w.step(2);
    EXPECT_TRUE(rig.icons("MinimapIconEnemy").empty()) << "gone with a destroyed or hidden object";
    rig.enemy({0, 50, 0}, 0);
    b->setActive(true);
    rig.w.step();
    EXPECT_EQ(rig.icons("MinimapIconEnemy").size(), 2u);
    // b is back and one new enemy has joined; with the player that makes three again, so the icons
    // of a and of the hidden b were not counted on.
    EXPECT_EQ(rig.view->iconCount, 3);
}

TEST(MinimapView, NoOtherCameraDrawsTheIconLayer) {
    MapRig rig;
    GameObject* main = rig.w.world.createObject("Main Camera");
    Camera* mainCamera = main->addComponent<Camera>();
    // Starts with all bits set, so the next check can show that exactly one bit, the icon layer's,
    // was taken away.
    ASSERT_EQ(mainCamera->cullingMask, ~0);
    rig.w.step();
    EXPECT_EQ(mainCamera->cullingMask, ~(1 << rig.iconLayer));
    EXPECT_EQ(rig.camera->cullingMask, 1 << rig.iconLayer) << "its own mask stays";
}

TEST(MinimapView, ACameraOnPartOfTheScreenConvertsWithinItsRectangle) {
    engine::World world;   // 1280 x 720
    GameObject* o = world.createObject("Camera");
    o->transform().setEulerAngles({90, 0, 0});
    Camera* cam = o->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 100;
    // Left, bottom, width and height as fractions of the screen: 0.25 * 1280 = 320 pixels wide and
    // 0.5 * 720 = 360 high, starting at (640, 360).
    cam->rect = {0.5f, 0.5f, 0.25f, 0.5f};
    EXPECT_EQ(cam->pixelWidth(), 320);
    EXPECT_EQ(cam->pixelHeight(), 360);
    EXPECT_FLOAT_EQ(cam->aspect(), 320.0f / 360.0f);
    // A point straight below the camera lands in the middle of its rectangle, not of the screen,
    // so the rectangle's corner is added to half its size.
    const Vec3 centre = cam->worldToScreenPoint({0, -50, 0});
    EXPECT_NEAR(centre.x, 640 + 160, 1e-3f);
    EXPECT_NEAR(centre.y, 360 + 180, 1e-3f);
    // The rectangle's lower right corner, (960, 360) in screen pixels, is (1, 0) in the camera's
    // own viewport.
    const Vec3 v = cam->screenToViewportPoint({640 + 320, 360, 0});
    EXPECT_NEAR(v.x, 1, 1e-5f);
    EXPECT_NEAR(v.y, 0, 1e-5f);
    cam->rect = {0, 0, 1, 1};
    EXPECT_EQ(cam->pixelWidth(), 1280) << "the whole screen by default";
}

}  // namespace

}  // namespace minimap_view_test
}  // namespace
