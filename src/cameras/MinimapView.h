// The minimap: keeps its orthographic camera high above the player, looking straight down and
// turned with the player's heading, keeps one icon per tracked object (by tag) just below the
// camera so nothing hides them, and claims its icon layers so that no other camera draws them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Core.h"
#include "engine/Physics.h"

class MinimapView : public engine::Component {
public:
    engine::Ref<engine::Transform> follow;          // centre of the map; empty: the player's jet
    float height = 400;                             // world height of the camera
    float iconDepth = 20;                           // icons float this far below the camera
    bool turnWithHeading = true;                    // the top of the map is the followed heading
    std::vector<std::string> tags;                  // tracked objects, by tag
    std::vector<engine::TemplateRef> iconTemplates; // the icon for each tag, in the same order
    engine::LayerMask claimedLayers;                // drawn by this camera alone

    // --- run-time state
    int iconCount = 0;                              // icons on the map now

    void lateUpdate() override;

private:
    struct Icon {
        engine::Ref<engine::GameObject> owner;
        engine::Ref<engine::GameObject> icon;
        bool seen = false;
    };
    std::map<std::uint64_t, Icon> icons_;   // by the tracked object's id, so the order never varies
    void claimLayers();
    void updateIcons(float iconHeight);
};

KESTRAVA_COMPONENT(MinimapView, fields(follow, height, iconDepth, turnWithHeading, tags, iconTemplates, claimedLayers),
    state(iconCount))
