/*
 * Draws the mission list straight from the stored counters, which are read again on every GUI
 * pass, so no mission state is kept here. The constructor derives the scale, awake uses it once to
 * turn the layout fields into real pixels, and the GUI pass then draws with the results. The
 * list's own rows are scaled while drawing instead, from the constants below.
 */
#include "progress/MissionMenu.h"

#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "progress/StoredKeys.h"

using namespace engine;

KESTRAVA_REGISTER(MissionMenu)

namespace {
// Fixed parts of the list's layout, in reference pixels (times scale).
constexpr float kContentWidth = 350;    // not scaled
// Fits eight rows exactly: the last starts at 10 + 30 * 7 = 220 and ends at 250. Another mission
// needs 30 more.
constexpr float kContentHeight = 250;
constexpr float kRowTop = 10;
constexpr float kRowStep = 30;
constexpr float kLabelX = 10;
constexpr float kLabelWidth = 350;
constexpr float kCheckMarkX = 350;
constexpr float kCheckMarkRaise = 3;
constexpr float kCheckMarkSize = 25;

float screenHeight() {
    World* w = World::currentOrNull();
    return w ? static_cast<float>(w->device().screenHeight) : 0;
}
}  // namespace

// There never was a mission 06.
const std::array<MissionMenu::Mission, 8> MissionMenu::kMissions = {{
    {"01) Fly 300 km.", StoredKeys::kFly300, true, 1},
    {"02) Destroy 20 enemies.", StoredKeys::kDestroy20Enemies, false, 20},
    {"03) Destroy 40 Copters.", StoredKeys::kCopterCount, false, 40},
    {"04) Destroy 40 Hunters.", StoredKeys::kHunterCount, false, 40},
    {"05) Fly 750 km.", StoredKeys::kFly750, true, 1},
    {"07) Destroy 40 Sky Angles.", StoredKeys::kSkyAngleCount, false, 40},
    {"08) Destroy 40 Sky Kongs.", StoredKeys::kSkyKongCount, false, 40},
    {"09) Fly 1500 km.", StoredKeys::kFly1500, true, 1},
}};

// With a goal of 40 a counter at 41 still passes, while an exact mission with goal 1 is not done
// at 2.
bool MissionMenu::isDone(const Mission& mission, int storedValue) {
    return mission.exact ? storedValue == mission.goal : storedValue >= mission.goal;
}

MissionMenu::MissionMenu() {
    // Member initialisers have already run, so the divisor is 320 here: a 640-pixel-high screen
    // gives 2, and no current world gives 0.
    scale = screenHeight() / defaultScreenHeight;
    scrollPosition = {0, 0};
}

void MissionMenu::awake() {
    const Device& device = world().device();
    const float width = static_cast<float>(device.screenWidth), height = static_cast<float>(device.screenHeight);
    // These fields are scaled in place, so running this twice would scale them twice. On a 960 x
    // 640 screen the list becomes 800 x 300, placed at x = 80 and y = 30 + 170 = 200.
    buttonsOffsetX *= scale;
    buttonsOffsetY *= scale;
    buttonWidth *= scale;
    buttonHeight *= scale;
    buttonBackX = buttonsOffsetX;
    buttonBackY = height - buttonHeight;
    scrollViewOffsetX = buttonsOffsetX;
    scrollViewOffsetY *= scale;
    scrollViewWidth *= scale;
    scrollViewHeight *= scale;
    scrollViewX = (width - scrollViewWidth) * 0.5f;
    scrollViewY = scrollViewOffsetY + (height - scrollViewHeight) * 0.5f;
    defaultSkin = defaultScreenHeight >= height ? guiSkin_480x320.get() : guiSkin.get();
}

void MissionMenu::onGUI() {
    const Device& device = world().device();
    Gui::setSkin(defaultSkin);
    // The background goes first because later draws land on top of it.
    Gui::drawTexture({0, 0, static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)}, menuTexture.get(),
                     ScaleMode::StretchToFill, true);
    if (Gui::button({buttonBackX, buttonBackY, buttonWidth, buttonHeight}, "Back")) SceneManager::loadScene(0);
    missionScrollBox();
}

void MissionMenu::missionScrollBox() {
    const float s = scale;
    scrollPosition = Gui::beginScrollView({scrollViewX, scrollViewY, scrollViewWidth, scrollViewHeight}, scrollPosition,
                                          {0, 0, kContentWidth, kContentHeight * s});
    const Prefs& prefs = world().prefs();
    for (std::size_t k = 0; k < kMissions.size(); ++k) {
        // A skipped mission still keeps its row, since positions come from the index k.
        if (!isDone(kMissions[k], prefs.getInt(kMissions[k].key, StoredKeys::kDefault))) continue;
        const float row = static_cast<float>(k);
        Gui::drawTexture({kCheckMarkX * s, (kRowTop + kRowStep * row - kCheckMarkRaise) * s, kCheckMarkSize * s, kCheckMarkSize * s},
                         checkMark.get(), ScaleMode::StretchToFill, true);
    }
    for (std::size_t k = 0; k < kMissions.size(); ++k) {
        const float row = static_cast<float>(k);
        Gui::label({kLabelX * s, (kRowTop + kRowStep * row) * s, kLabelWidth * s, kRowStep * s}, kMissions[k].text);
    }
    Gui::endScrollView();
}
