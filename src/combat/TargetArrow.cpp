#include "combat/TargetArrow.h"

#include <cmath>

#include "combat/HudRing.h"
#include "combat/ReticleController.h"
#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "flight/PlayerPlaneControl.h"
#include "opponents/EnemyPlaneAI.h"

using namespace engine;

KESTRAVA_REGISTER(TargetArrow)

// The nearest enemy aircraft; with none, the nearest enemy of any kind (the communication tower).
GameObject* TargetArrow::nearestEnemy(const Vec3& from) const {
    GameObject* best = nullptr;
    bool bestFlies = false;
    float bestDistance = 1e30f;
    for (GameObject* o : world().findGameObjectsWithTag("enemy")) {
        const EnemyPlaneAI* ai = o->getComponent<EnemyPlaneAI>();
        const bool flies = ai && ai->enemyType != EnemyType::communicationTower;
        const float d = glm::length(o->transform().position() - from);
        if ((flies && !bestFlies) || (flies == bestFlies && d < bestDistance)) {
            best = o;
            bestFlies = flies;
            bestDistance = d;
        }
    }
    return best;
}

void TargetArrow::lateUpdate() {
    Transform* jet = PlayerPlaneControl::playerTransform.get();
    const bool jetUp = jet && jet->gameObject().activeInHierarchy();
    GameObject* locks = nullptr;
    if (ReticleController* lock = ReticleController::SharedInstance()) locks = lock->GetTarget();
    locked = locks != nullptr;
    target = !jetUp ? nullptr : (locks ? locks : nearestEnemy(jet->position()));

    if (!mainCamera) {
        if (GameObject* named = GameObject::find("Main Camera")) mainCamera = Ref<Camera>(named->getComponent<Camera>());
    }
    Camera* view = mainCamera.get();
    Camera* hud = hudring::hudCamera(cameraHUD);
    GameObject* aim = target.get();
    offScreen = false;
    if (aim && view && hud) {
        const Vec3 v = view->worldToViewportPoint(aim->transform().position());
        const bool inView = v.z > 0 && v.x >= margin && v.x <= 1 - margin && v.y >= margin && v.y <= 1 - margin;
        if (!inView) {
            // Which way on the screen, in pixels; behind the camera the projection comes out mirrored.
            const float aspect = view->aspect() > 0 ? view->aspect() : 1.0f;
            float dx = (v.x - 0.5f) * aspect, dy = v.y - 0.5f;
            if (v.z < 0) { dx = -dx; dy = -dy; }
            if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) dy = -1;   // dead astern: down
            screenAngle = std::atan2(dx, dy) * math::kRad2Deg;
            offScreen = true;
        }
    }
    hudring::show(arrow.get(), offScreen, locked ? lockedColor : nearestColor);
    if (offScreen)
        if (GameObject* a = arrow.get()) {
            const float ring = hudring::clearOffset(*hud, keepOut_.rects(*hud, hudring::pathOf(gameObject())), screenAngle, radius, hudring::squareFootprint(size / 2), 0.14f);
            hudring::place(a->transform(), *hud, screenAngle, ring, depth, size);
            hudring::claim(hudring::footprintRect(*hud, screenAngle, ring, hudring::squareFootprint(size / 2)));
        }
}
