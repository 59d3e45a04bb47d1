// A pickup waiting in the battle area. Flying through it gives the player armour ("ItemMedicine")
// or missiles ("ItemMissile"), plays its cue, flashes the HUD counter that answers its tag
// (engine::TextFlash) and takes it off its spawn point.
#pragma once

#include "engine/Core.h"

class Item : public engine::Component {
public:
    engine::TemplateRef getItemSoundTemplate;   // played where the pickup was collected; optional

    void onTriggerEnter(engine::Collider& other) override;
};

KESTRAVA_COMPONENT(Item, fields(getItemSoundTemplate))
