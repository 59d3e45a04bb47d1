// The player's jet: turns it from the stick or the arrow keys, banks the visible model, levels the
// body when the input is released, keeps it inside the battle area around "Origem" (easing it round
// toward the centre in the band inside the edge, and snapping it round should it still get past the
// edge), switches between
// the chase and the cockpit view, and publishes the aircraft for everyone who aims at it. The second
// half of the class is the weapons: the twin machine gun, the homing missiles with their cooldown, and
// the missile and armour counters shown on the HUD.
#pragma once

#include <vector>

#include "cameras/DummyFollow.h"
#include "cameras/SmoothFollow3D.h"
#include "combat/HealthScript.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Ui.h"

namespace engine {
class Camera;
}

class PlayerPlaneControl : public engine::Component {
public:
    // --- flight, set by the scene data
    engine::Ref<engine::GameObject> anguler;            // attitude indicator, cockpit view only
    engine::Ref<engine::GameObject> altimeter;          // altimeter, cockpit view only
    engine::Ref<engine::GameObject> model;              // the visible model whose local rotation banks
    float movementLeftRight = 0;                        // turn demand in [-0.5, 0.5]; positive turns left
    float movementUpDown = 0;                           // pitch demand in [-1.5, 1.5]; positive dives
    float turnLeftRightSpeed = 0;                       // degrees per second per unit of turn demand
    float moveUpDownSpeed = 0;                          // degrees per second per unit of pitch demand
    float movementSpeed = 0.01f;                        // demand units per second while input is held
    std::vector<engine::Ref<engine::GameObject>> listOfFighters;   // by stored fighter index
    float maxDistanceFromOrigem = 0;                    // radius of the battle area, scene units
    float returnZone = 0;                               // depth of the band inside the edge where the jet is eased back; 0: none
    float returnTurnSpeed = 0;                          // degrees per second of that turn at the very edge

    // --- weapons, set by the scene data
    engine::TemplateRef bullet;                         // machine-gun bullet; none fired when empty
    engine::TemplateRef seeker;                         // homing missile; none launched when empty
    engine::Ref<HealthScript> healthScript;             // its health is the armour in per cent
    engine::Ref<engine::Text> armorCountLabel;
    engine::Ref<engine::Text> missileCountLabel;
    int missileCount = 0;                               // missiles left
    engine::Ref<engine::AudioSource> shootaudio;        // the gun's sound
    engine::Ref<engine::Transform> leftGunPos;
    engine::Ref<engine::Transform> rightGunPos;
    std::vector<engine::Ref<engine::Transform>> listMissileSpawnPoint;   // launch points, used in turn

    // --- run-time state (code only; public so that traces can watch it)
    engine::Ref<engine::GameObject> _origem;            // the object named "Origem"
    float _smoothVelocity = 0;                          // bank smoothing state
    bool _isCockpitView = false;                        // the view the next ToggleView shows
    engine::Ref<SmoothFollow3D> _smoothFollow3D;        // chase follower on the main camera
    engine::Ref<DummyFollow> _dummyFollow;              // cockpit follower on the main camera
    float bulletWaitTime = 0.04f;                       // seconds between two volleys
    float seekerWaitTime = 1.0f;                        // missile cooldown, seconds
    float _startShootingTime = 0;                       // game time of the last volley
    bool _bulletSide = false;                           // the on-screen gun button is held
    bool _missileSide = false;                          // an on-screen launch request is pending
    int _missileSpawnPointIndex = 0;                    // the launch point used last
    bool invertPitch = false;                           // the stored setting: pushing forward climbs
    float _returnTurn = 0;                              // this frame's turn-back, degrees per second (+ right)

    static engine::Ref<PlayerPlaneControl> _instance;
    static engine::Ref<engine::Transform> playerTransform;   // republished every frame
    static engine::Ref<engine::GameObject> fighter;          // the selected model
    static float seekerLaunchTime;                      // game time of the last launch; -1 while ready

    static PlayerPlaneControl* SharedInstance();
    // The stored "currentFighter" (0 when absent), read by the flight, the throttle and the speedometer.
    static int storedFighterIndex();

    void ToggleView();
    void Shoot();                                       // the weapons step, last in the frame step
    void SetMissibleCount(int missileNumber);
    void SetArmorCount(int damageCount);
    void OnButtonMachineGunDown();
    void OnButtonMachineGunUp();
    void OnButtonMissileClicked();
    void SetInvertPitch(bool on) { invertPitch = on; }  // the pause menu's option, for this flight

    void awake() override;
    void start() override;
    void update() override;

private:
    void readDemands(float dt);
    void bankModel(float dt);
    void turnBack(const engine::Vec3& centre, float dt);
    engine::Camera* mainCamera() const;
};

KESTRAVA_COMPONENT(PlayerPlaneControl,
    fields(anguler, altimeter, model, movementLeftRight, movementUpDown, turnLeftRightSpeed, moveUpDownSpeed,
           movementSpeed, listOfFighters, maxDistanceFromOrigem, returnZone, returnTurnSpeed, bullet, seeker, healthScript, armorCountLabel,
           missileCountLabel, missileCount, shootaudio, leftGunPos, rightGunPos, listMissileSpawnPoint),
    state(_origem, _smoothVelocity, _isCockpitView, _smoothFollow3D, _dummyFollow, bulletWaitTime, seekerWaitTime,
          _startShootingTime, _bulletSide, _missileSide, _missileSpawnPointIndex, invertPitch, _returnTurn),
    methods(ToggleView, Shoot, SetMissibleCount, SetArmorCount, OnButtonMachineGunDown, OnButtonMachineGunUp,
            OnButtonMissileClicked),
    statics(_instance, playerTransform, fighter, seekerLaunchTime),
    staticMethods(SharedInstance))
