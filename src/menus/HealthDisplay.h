// The flight's armour readout and the end of a flight. Every 0.1 s of game time it shows the
// player's health as "ARMOR: N%"; once the health is gone it strips the combat HUD and freezes the
// chase camera at once, and 3 s of game time later asks for an interstitial and opens the pause
// menu in its death form (restart or main menu only).
#pragma once

#include "cameras/SmoothFollow3D.h"
#include "combat/HealthScript.h"
#include "engine/Core.h"
#include "engine/Render.h"
#include "menus/MenuPauseController.h"

class HealthDisplay : public engine::Component {
public:
    engine::Ref<engine::GameObject> cameraHUD;           // deactivated at the end of the flight
    engine::Ref<engine::GameObject> canvas;              // the HUD canvas; deactivated at the end
    engine::Ref<MenuPauseController> menuPauseController;   // opened in its death form
    engine::Ref<engine::GameObject> aguler;              // attitude indicator; deactivated at death
    engine::Ref<engine::GameObject> altimeter;           // deactivated at death
    engine::Ref<engine::GameObject> panelHUD;            // moved out of sight at the end
    engine::Ref<engine::GameObject> playerPlaneObject;   // empty: the object tagged "Player"
    engine::Ref<HealthScript> health;                    // always taken from playerPlaneObject
    bool displayRestart = false;                         // the end-of-flight menu is up
    engine::Ref<engine::TextMesh> text3dHealth;          // the armour readout
    engine::Ref<SmoothFollow3D> smoothFollow3D;          // the chase camera's follower; off at death
    engine::Ref<engine::Transform> joystick;             // the on-screen stick; deactivated at the end

    // --- run-time state (only this class changes it; public so the trace can watch it)
    bool endOfFlightScheduled = false;                   // the first tick at zero health has passed

    void start() override;
    void armourTick();           // one armour tick, run by name as "update" every 0.1 s (no frame step)
    void startAfter1second();    // the end of the flight, 3 s after death
};

KESTRAVA_COMPONENT(HealthDisplay,
    fields(cameraHUD, canvas, menuPauseController, aguler, altimeter, panelHUD, playerPlaneObject, health,
           displayRestart, text3dHealth, smoothFollow3D, joystick),
    state(endOfFlightScheduled),
    methods(startAfter1second),
    custom(reg.method("update", &Self::armourTick)))
