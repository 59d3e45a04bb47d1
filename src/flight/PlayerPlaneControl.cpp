#include "flight/PlayerPlaneControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cameras/DummyFollow.h"
#include "cameras/SmoothFollow3D.h"
#include "combat/HealthScript.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "input/InputController.h"
#include "progress/StoredKeys.h"

using namespace engine;

KESTRAVA_REGISTER(PlayerPlaneControl)

Ref<PlayerPlaneControl> PlayerPlaneControl::_instance;
Ref<Transform> PlayerPlaneControl::playerTransform;
Ref<GameObject> PlayerPlaneControl::fighter;
float PlayerPlaneControl::seekerLaunchTime = -1.0f;

namespace {

constexpr float kReturnedDegrees = 45;   // the turn-back stops once the nose is this near the centre's bearing

float raise(float demand, float by, float cap) { return std::min(demand + by, cap); }
float lower(float demand, float by, float floor) { return std::max(demand - by, floor); }

}  // namespace

PlayerPlaneControl* PlayerPlaneControl::SharedInstance() { return _instance.get(); }

int PlayerPlaneControl::storedFighterIndex() { return World::current().prefs().getInt(StoredKeys::kCurrentFighter, StoredKeys::kDefault); }

void PlayerPlaneControl::awake() { _instance = Ref<PlayerPlaneControl>(this); }

void PlayerPlaneControl::start() {
    if (GameObject* ads = GameObject::find("AdController")) ads->sendMessage("ShowBanner");
    Device::current().requestOrientation(ScreenOrientation::LandscapeLeft);
    _origem = Ref<GameObject>(GameObject::find("Origem"));
    if (!_origem) log::warning("PlayerPlaneControl: no object named 'Origem'; the battle area has no edge");

    invertPitch = World::current().prefs().getInt(StoredKeys::kInvertPitch, StoredKeys::kDefault) != 0;

    const int index = storedFighterIndex();
    if (index >= 0 && index < static_cast<int>(listOfFighters.size())) {
        fighter = listOfFighters[index];
    } else {
        // A value the menu never writes: fly the first jet rather than none.
        log::warning("PlayerPlaneControl: stored fighter " + std::to_string(index) + " is not in listOfFighters; using 0");
        fighter = listOfFighters.empty() ? Ref<GameObject>() : listOfFighters.front();
    }

    if (Camera* camera = mainCamera()) {
        _smoothFollow3D = Ref<SmoothFollow3D>(camera->getComponent<SmoothFollow3D>());
        _dummyFollow = Ref<DummyFollow>(camera->getComponent<DummyFollow>());
    }
    ToggleView();
}

Camera* PlayerPlaneControl::mainCamera() const {
    if (Camera* camera = Camera::main()) return camera;
    if (GameObject* named = GameObject::find("Main Camera")) return named->getComponent<Camera>();
    return nullptr;
}

void PlayerPlaneControl::ToggleView() {
    const bool cockpit = _isCockpitView;
    if (GameObject* o = anguler.get()) o->setActive(cockpit);
    if (GameObject* o = altimeter.get()) o->setActive(cockpit);
    if (SmoothFollow3D* f = _smoothFollow3D.get()) f->setEnabled(!cockpit);
    if (DummyFollow* f = _dummyFollow.get()) f->setEnabled(cockpit);
    if (GameObject* o = fighter.get()) o->setActive(!cockpit);
    if (Camera* camera = mainCamera()) camera->fieldOfView = cockpit ? 70.0f : 50.0f;
    _isCockpitView = !_isCockpitView;
}

void PlayerPlaneControl::update() {
    const float dt = Time::deltaTime();
    playerTransform = Ref<Transform>(&transform());

    readDemands(dt);
    bankModel(dt);

    // Turn about the world up; the body never keeps a roll while turning.
    if (movementLeftRight != 0) {
        const Vec3 e = transform().eulerAngles();
        transform().setEulerAngles(Vec3{e.x, e.y - turnLeftRightSpeed * movementLeftRight * dt, 0.0f});
    }
    if (movementUpDown != 0) transform().rotate(Vec3{moveUpDownSpeed * movementUpDown * dt, 0.0f, 0.0f}, Space::Self);

    // Level the body once the stick is released; asked every frame, identical requests are dropped.
    if (movementLeftRight != 0 || movementUpDown != 0) {
        Tweens::stop(gameObject());
    } else {
        const Vec3 e = transform().eulerAngles();
        if (e.z != 0) {
            TweenArgs args;
            args.time = 0.2f;
            args.easeType = Ease::linear;
            Tweens::rotateTo(gameObject(), Vec3{e.x, e.y, 0.0f}, args);
        }
    }

    // Leash: near the edge of the battle area the jet is eased round toward its centre; outside it,
    // it turns back at once.
    _returnTurn = 0;
    if (GameObject* origem = _origem.get()) {
        const Vec3 centre = origem->transform().position();
        turnBack(centre, dt);
        if (glm::length(transform().position() - centre) > maxDistanceFromOrigem) transform().lookAt(centre);
    }

    Shoot();
}

namespace {

// Which way an axis of the main axis asks to go: +1 (turn left, dive), -1 (turn right, climb) or 0.
// Only the signs of the stick count, not how far it is pushed.
int turnOf(const Vec2& a) { return a.x > 0 ? -1 : a.x < 0 ? 1 : 0; }
int pitchOf(const Vec2& a) { return a.y > 0 ? 1 : a.y < 0 ? -1 : 0; }

}  // namespace

// The turn-back: in the outer band of the battle area, while the nose points more than 45 degrees
// away from the centre, the jet turns toward the centre about the world's up axis, gently where the
// band begins and at returnTurnSpeed at the edge. Flying straight out at full throttle it comes back
// in a smooth arc well inside the edge, so the leash's snap (which would swing it round in one frame,
// often into its pursuers) is a last resort. The player's own turn adds to it.
void PlayerPlaneControl::turnBack(const Vec3& centre, float dt) {
    if (returnZone <= 0 || returnTurnSpeed <= 0 || dt <= 0) return;
    Transform& t = transform();
    const Vec3 fromCentre = t.position() - centre;
    const float depth = (glm::length(fromCentre) - (maxDistanceFromOrigem - returnZone)) / returnZone;
    if (depth <= 0 || (fromCentre.x == 0 && fromCentre.z == 0)) return;
    const float towardCentre = std::atan2(-fromCentre.x, -fromCentre.z) * math::kRad2Deg;
    const float error = math::deltaAngle(t.eulerAngles().y, towardCentre);
    if (std::fabs(error) <= kReturnedDegrees) return;
    // Straight out (error 180) the turn goes right.
    const float direction = error < 0 ? -1.0f : 1.0f;
    const float step = std::min(returnTurnSpeed * std::min(depth, 1.0f) * dt, std::fabs(error) - kReturnedDegrees);
    t.rotate(Vec3{0, direction * step, 0}, Space::World);
    _returnTurn = direction * step / dt;
}

void PlayerPlaneControl::readDemands(float dt) {
    int turn = 0, pitch = 0;
    const Vec2 axis = InputController::GetMainAxis();
    if (Device::current().isMobilePlatform()) {
        turn = turnOf(axis);
        pitch = pitchOf(axis);
    } else {
        // The keys first; with none held on an axis a game controller's stick (the main axis) steers it.
        const Input& input = Input::current();
        if (input.getKey(KeyCode::LeftArrow) || input.getKey(KeyCode::A)) turn = 1;
        else if (input.getKey(KeyCode::RightArrow) || input.getKey(KeyCode::D)) turn = -1;
        else turn = turnOf(axis);
        if (input.getKey(KeyCode::UpArrow)) pitch = 1;
        else if (input.getKey(KeyCode::DownArrow)) pitch = -1;
        else pitch = pitchOf(axis);
    }
    if (invertPitch) pitch = -pitch;

    // A reversal walks the demand back through 0; only letting go of an axis resets it at once.
    const float step = movementSpeed * dt;
    if (turn > 0) movementLeftRight = raise(movementLeftRight, step, 0.5f);
    else if (turn < 0) movementLeftRight = lower(movementLeftRight, step, -0.5f);
    else movementLeftRight = 0;
    if (pitch > 0) movementUpDown = raise(movementUpDown, step, 1.5f);
    else if (pitch < 0) movementUpDown = lower(movementUpDown, step, -1.5f);
    else movementUpDown = 0;
}

// Banks the model by damping the z component of its local rotation quaternion toward the turn
// demand; the small jitter keeps it trembling even in level flight.
void PlayerPlaneControl::bankModel(float dt) {
    GameObject* m = model.get();
    if (!m) return;
    Transform& t = m->transform();
    const Quat q = t.localRotation();
    const float c = q.z;
    // The turn-back banks the model as a turn of the stick would (negative demands turn right).
    const float returnDemand = turnLeftRightSpeed != 0 ? -_returnTurn / turnLeftRightSpeed : 0.0f;
    const float target = movementLeftRight + returnDemand + Random::range(-0.015f, 0.015f);
    float delta = math::repeat(target - c, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    const float z = math::smoothDamp(c, c + delta, _smoothVelocity, 0.2f, math::kInfinity, dt);
    t.setLocalRotation(math::normalize(math::makeQuat(q.x, q.y, z, q.w)));
}

void PlayerPlaneControl::Shoot() {
    const float now = Time::time();
    const Quat aim = transform().rotation();
    const Input& input = Input::current();

    // Machine gun: both muzzles in one volley, each bullet with the aircraft's own rotation.
    if (input.getKey(KeyCode::Space) || _bulletSide) {
        if (now - _startShootingTime > bulletWaitTime) {
            if (AudioSource* sound = shootaudio.get())
                if (!sound->isPlaying()) sound->play();
            _startShootingTime = now;
            if (bullet) {
                if (Transform* gun = leftGunPos.get()) instantiate(*bullet, gun->position(), aim);
                if (Transform* gun = rightGunPos.get()) instantiate(*bullet, gun->position(), aim);
            }
        }
    } else if (AudioSource* sound = shootaudio.get()) {
        sound->pause();
    }

    // Missile: one per request, launch points in turn; an on-screen request waits until it can be served.
    const bool requested = input.getKey(KeyCode::W) || _missileSide;
    if (requested && missileCount >= 1 && seekerLaunchTime == -1.0f) {
        _missileSide = false;
        _missileSpawnPointIndex += 1;
        if (_missileSpawnPointIndex >= static_cast<int>(listMissileSpawnPoint.size())) _missileSpawnPointIndex = 0;
        if (seeker) {
            Transform* point = _missileSpawnPointIndex < static_cast<int>(listMissileSpawnPoint.size())
                                   ? listMissileSpawnPoint[_missileSpawnPointIndex].get()
                                   : nullptr;
            // Without launch points the missile leaves from the aircraft itself.
            instantiate(*seeker, point ? point->position() : transform().position(), aim);
        }
        seekerLaunchTime = now;
        SetMissibleCount(-1);
    }
    // Cooldown. A launch at game time 0 must end its cooldown too, hence >= rather than > 0.
    if (seekerLaunchTime >= 0 && now - seekerLaunchTime > seekerWaitTime) seekerLaunchTime = -1.0f;
}

void PlayerPlaneControl::SetMissibleCount(int missileNumber) {
    missileCount += missileNumber;
    if (Text* label = missileCountLabel.get()) label->text = "Missile: " + std::to_string(missileCount);
}

void PlayerPlaneControl::SetArmorCount(int damageCount) {
    HealthScript* h = healthScript.get();
    if (!h) return;
    h->health = std::min(h->health + damageCount, 100);
    if (Text* label = armorCountLabel.get()) label->text = "Armor: " + std::to_string(h->health) + "%";
}

void PlayerPlaneControl::OnButtonMachineGunDown() { _bulletSide = true; }
void PlayerPlaneControl::OnButtonMachineGunUp() { _bulletSide = false; }
void PlayerPlaneControl::OnButtonMissileClicked() { _missileSide = true; }
