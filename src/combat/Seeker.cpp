#include "combat/Seeker.h"

#include <cmath>

#include "combat/ReticleController.h"
#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Registration.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(Seeker)

namespace {
constexpr float kStraightStart = 0.05f;   // seconds of straight flight before homing begins
constexpr float kLockLossYaw = 90;        // degrees of yaw change that end the homing
}  // namespace

void Seeker::start() {
    world().destroy(&gameObject(), static_cast<float>(lifetime));
    startRotatioY = transform().eulerAngles().y;
    ReticleController* lock = ReticleController::SharedInstance();
    target = lock ? lock->GetTarget() : nullptr;
    invoke("enableLockOnTarget", kStraightStart);
}

void Seeker::enableLockOnTarget() {
    if (seekForEnemy) {
        targetPlane = target;
    } else {
        Transform* player = PlayerPlaneControl::playerTransform.get();
        targetPlane = player ? &player->gameObject() : nullptr;
    }
}

void Seeker::update() {
    Transform& t = transform();
    if (GameObject* aim = targetPlane.get()) {
        Vec3 toTarget = aim->transform().position() - t.position();
        if (seekForEnemy) {
            if (glm::length(toTarget) > 0)
                t.setRotation(math::slerp(t.rotation(), math::lookRotation(toTarget), Time::deltaTime() * lookingSpeed));
        } else if (aim->activeInHierarchy() && glm::length(toTarget) > 0) {
            t.lookAt(aim->transform().position());
        }
    }
    // The turn since launch, wrapped into [-180, 180]: a missile launched at 350 and now at 10 has
    // turned 20 degrees, not 340, so a target just across north is not dropped on the first frame.
    float yaw = t.eulerAngles().y;
    if (std::fabs(math::deltaAngle(startRotatioY, yaw)) > kLockLossYaw) targetPlane.reset();

    t.setPosition(t.position() + t.forward() * (speed * Time::deltaTime()));
}

void Seeker::onCollisionEnter(const Collision& hit) {
    if (!hit.gameObject) return;
    GameObject& other = *hit.gameObject;
    if (other.compareTag("scenery")) {
        SelfDestroy();
    } else if ((seekForEnemy && other.compareTag("enemy")) || (!seekForEnemy && other.compareTag("Player"))) {
        // The struck object's own health shows the hit.
        world().destroy(&gameObject());
    }
}

void Seeker::SelfDestroy() {
    // Terrain both reports the contact to the missile and sends it "SelfDestroy": one smoke is enough.
    if (gameObject().destroyRequested()) return;
    if (smoke) instantiate(*smoke, transform().position(), transform().rotation());
    world().destroy(&gameObject());
}
