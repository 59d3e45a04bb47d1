#include "flight/EnginePowerController.h"

#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Values.h"
#include "flight/FighterController.h"
#include "flight/PlayerPlaneControl.h"

using namespace engine;

KESTRAVA_REGISTER(EnginePowerController,
    custom(reg.property("ray", [](Self& s) {
        return Node::of(Json{{"origin", {s.ray.origin.x, s.ray.origin.y, s.ray.origin.z}},
                             {"direction", {s.ray.direction.x, s.ray.direction.y, s.ray.direction.z}}});
    }, nullptr, false)))

namespace {

// Per throttle level, from the top of the column: speed multiplier (not proportional to the
// labels) and engine pitch.
constexpr float kSpeedMultiplier[5] = {9, 8, 7, 5, 3};
constexpr float kEnginePitch[5] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};

void setLit(const Ref<Transform>& button, bool lit) {
    if (Transform* t = button.get())
        if (auto* r = t->gameObject().getComponent<MeshRenderer>()) r->setEnabled(lit);
}

}  // namespace

void EnginePowerController::start() { fighterIndex = PlayerPlaneControl::storedFighterIndex(); }

void EnginePowerController::update() {
    const Input& input = Input::current();
    if (Device::current().usesTouchInput()) {
        // Only the first touch that began this frame.
        for (const Touch& touch : input.touches()) {
            if (touch.phase != TouchPhase::Began) continue;
            processTouchPoint(touch.position);
            break;
        }
    } else if (input.getMouseButtonDown(0)) {
        processTouchPoint(input.mousePosition());
    }
}

void EnginePowerController::processTouchPoint(Vec2 touchPoint) {
    Camera* camera = cameraHUD.get();
    if (!camera) return;
    ray = camera->screenPointToRay(Vec3{touchPoint.x, touchPoint.y, 0.0f});
    if (!Physics::raycast(ray, raycastHit)) return;

    // The nearest hit decides: a collider in front of the column keeps the throttle as it is.
    const Ref<Transform>* column[5] = {&buttonPower100, &buttonPower75, &buttonPower50, &buttonPower25, &buttonPower10};
    int level = -1;
    for (int i = 0; i < 5 && level < 0; ++i)
        if (column[i]->get() && column[i]->get() == raycastHit.transform) level = i;
    if (level < 0) return;

    // Lit from the chosen level down; the 10 per cent button's own renderer is never changed.
    for (int i = 0; i < 4; ++i) setLit(*column[i], i >= level);

    float factor = 1.0f;
    if (fighterIndex >= 0 && fighterIndex < static_cast<int>(listOfFighterSpeedFactor.size()))
        factor = listOfFighterSpeedFactor[fighterIndex];
    else if (!listOfFighterSpeedFactor.empty())
        factor = listOfFighterSpeedFactor.front();
    newSpeed = factor * kSpeedMultiplier[level];

    if (AudioSource* sound = engineSound.get()) sound->pitch = kEnginePitch[level];
    FighterController* fc = fighterController.get();
    speedUp = fc && fc->speed < newSpeed;

    cancelInvoke("updateSpeed");
    invokeRepeating("updateSpeed", 0.0f, 0.15f);
}

// Stops at the first step that reaches or passes the target, so it may end up to 0.1 beyond it.
// Steps of 0.1 do not add up exactly in floats (30 + 15 steps reads 31.500002), so a speed within a
// hair of the target counts as on it: choosing the level already reached leaves the speed alone
// instead of stepping once the other way.
void EnginePowerController::updateSpeed() {
    constexpr float kOnTarget = 1e-3f;   // far below one step
    FighterController* fc = fighterController.get();
    if (!fc) {
        cancelInvoke("updateSpeed");
        return;
    }
    if (fc->speed < newSpeed - kOnTarget && speedUp) fc->speed += 0.1f;
    else if (fc->speed > newSpeed + kOnTarget && !speedUp) fc->speed -= 0.1f;
    else cancelInvoke("updateSpeed");
}
