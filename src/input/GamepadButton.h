// Lets a game controller press an on-screen button. While the named button of data/input.json is
// held the target gets what a finger on it would give: pointer-down and a click when the pad button
// goes down, pointer-up when it comes up. So the gun, missile, next-target, view and pause buttons
// do on a pad exactly what they do on the screen, and the game sees one path for both.
//
// A press reaches the target only if a pointer could reach it (active, its canvases enabled) both now
// and at the end of the previous frame: the player presses what the last picture showed, so the
// pause button's Start that opens the menu is not also the menu's Start that closes it. The release
// always follows, also when the button's canvas closed meanwhile, the pad was unplugged, or this
// component goes away, so no button is left held.
#pragma once

#include <string>

#include "engine/Core.h"

class GamepadButton : public engine::Component {
public:
    std::string inputName;                        // a named button of data/input.json ("Gun", "Pause", ...)
    engine::Ref<engine::GameObject> target;       // the on-screen button it presses

    // --- run-time state
    bool held = false;                            // the named button was held at the last look
    bool shown = false;                           // the target took pointers at the end of the last frame
    engine::Ref<engine::GameObject> pressed;      // what got the pointer-down its pointer-up still owes

    // Pointer id of pad presses (the mouse is -1, fingers count from 0).
    static constexpr int kPointerId = -2;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    bool targetTakesPointers() const;
    void press();
    void release();
};

KESTRAVA_COMPONENT(GamepadButton, fields(inputName, target), state(held, shown, pressed))
