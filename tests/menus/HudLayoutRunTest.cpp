// The HUD and the menus on every screen shape from 4:3 to 21:9, on a phone and on a desktop, with and
// without the advert banner, through the runner's layout events: every element that is drawn is on
// the screen, no two overlap (parts of one widget excepted), nothing but the banner lies in the
// banner's strip, and each screen shows what it must. The tour is the same the screenshots in
// docs/screenshots come from (tools/hud-screenshots.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../app/RunnerTestSupport.h"
#include "TestPaths.h"

namespace {
namespace hud_layout_run_test {

using engine::Json;
using runner_test::RunResult;

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {{"4:3", 960, 720}, {"16:10", 1152, 720}, {"16:9", 1280, 720}, {"19.5:9", 2340, 1080}, {"21:9", 1680, 720}};

struct Box {
    float x, y, w, h;
    float right() const { return x + w; }
    float top() const { return y + h; }
};

struct Element {
    std::string name, kind, widget;
    Box r;
};

// The cockpit's dashboard and canopy frame the view; the HUD is drawn over them by design.
const char* const kBackdrops[] = {"Player/Model/Cockpit/Panel", "Player/Model/Cockpit/Canopy"};
const char* const kBanner = "AdPlaceholder/AdBanner";

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The layout on the screen in frame f: the last layout event written at or before it.
std::vector<Element> layoutAt(const RunResult& r, long f) {
    const Json* last = nullptr;
    for (const Json& l : r.lines)
        if (l.contains("layout") && l["frame"].get<long>() <= f) last = &l["layout"];
    std::vector<Element> out;
    if (!last) return out;
    std::set<std::string> names;
    for (const Json& e : *last) names.insert(e["name"].get<std::string>());
    for (const Json& e : *last) {
        Element el{e["name"], e["kind"], "", {e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]}};
        // A widget is the outermost drawn object on the element's path: a button with its edges and label.
        std::string path;
        std::size_t at = 0;
        while (el.widget.empty()) {
            std::size_t slash = el.name.find('/', at);
            path = el.name.substr(0, slash);
            if (names.count(path)) el.widget = path;
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        out.push_back(el);
    }
    return out;
}

const Element* find(const std::vector<Element>& layout, const std::string& name) {
    for (const Element& e : layout)
        if (e.name == name) return &e;
    return nullptr;
}

// Overlaps of more than a pixel: layout rectangles are widened to whole pixels.
bool overlap(const Box& a, const Box& b) {
    return std::min(a.right(), b.right()) - std::max(a.x, b.x) > 1 && std::min(a.top(), b.top()) - std::max(a.y, b.y) > 1;
}
bool contains(const Box& outer, const Box& inner) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.right() <= outer.right() + 1 && inner.top() <= outer.top() + 1;
}
// One element laid on another (a label on its panel, a button's face on its frame): wholly inside it
// and not on the same rectangle. Two on the same rectangle, to within a few pixels, are one hiding the
// other (two cues stacked).
bool laidOn(const Box& outer, const Box& inner) {
    const bool same = std::fabs(outer.x - inner.x) <= 3 && std::fabs(outer.y - inner.y) <= 3 && std::fabs(outer.right() - inner.right()) <= 3 &&
                      std::fabs(outer.top() - inner.top()) <= 3;
    return contains(outer, inner) && !same;
}

// Everything wrong with a layout. Only elements whose name starts with one of `only` count (a menu over
// the dimmed game checks its own elements), else all.
std::vector<std::string> problems(const std::vector<Element>& all, int width, int height, const std::vector<std::string>& only = {}) {
    const Box screen{0, 0, float(width), float(height)};
    auto text = [](const Element& e) {
        return e.name + " [" + std::to_string(int(e.r.x)) + ", " + std::to_string(int(e.r.y)) + ", " + std::to_string(int(e.r.w)) + ", " +
               std::to_string(int(e.r.h)) + "]";
    };
    std::vector<Element> layout;
    for (const Element& e : all) {
        if (std::find(std::begin(kBackdrops), std::end(kBackdrops), e.name) != std::end(kBackdrops)) continue;
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& p) { return startsWith(e.name, p); })) continue;
        layout.push_back(e);
    }
    // A full-screen element (the pause menu's dimming, the missions screen's picture) lies under the rest.
    auto fullScreen = [&](const Element& e) { return e.r.w >= width - 1 && e.r.h >= height - 1; };
    std::vector<std::string> out;
    for (const Element& e : layout)
        if (!contains(screen, e.r)) out.push_back("leaves the screen: " + text(e));
    for (std::size_t i = 0; i < layout.size(); ++i)
        for (std::size_t j = i + 1; j < layout.size(); ++j) {
            const Element& a = layout[i];
            const Element& b = layout[j];
            if (a.widget == b.widget || fullScreen(a) || fullScreen(b)) continue;
            if (overlap(a.r, b.r) && !laidOn(a.r, b.r) && !laidOn(b.r, a.r)) out.push_back("overlap: " + text(a) + " / " + text(b));
        }
    if (const Element* banner = find(all, kBanner))
        for (const Element& e : layout)
            if (!startsWith(e.name, kBanner) && !fullScreen(e) && overlap(e.r, banner->r)) out.push_back("under the banner: " + text(e));
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

kestrava::RunOptions run(const std::string& scene, long frames, const Shape& shape, const std::string& platform) {
    kestrava::RunOptions o = runner_test::headlessGame(scene, frames);
    o.platform = platform;
    o.screenWidth = shape.width;
    o.screenHeight = shape.height;
    o.traceEvents.layout = true;
    return o;
}

std::string tourScript() { return runner_test::readFile(std::string(testpaths::testDir()) + "/menus/fixtures/hud-tour.jsonl"); }

// A stretch of the tour that shows one screen: every layout on the screen in [from, to] is checked,
// so a cue that flashes or a piece that moves is caught in whichever frame it shows.
struct Checkpoint {
    const char* name;
    long from, to;
    std::vector<std::string> shown;      // elements that must be on the screen at some frame of it
    std::vector<std::string> hidden;     // and ones that must not, at any
    std::vector<std::string> only;       // a menu over the dimmed game: check its elements alone
};

// Every layout on the screen during [from, to]: the one on at `from` and every one written after it.
std::vector<std::vector<Element>> layoutsDuring(const RunResult& r, long from, long to) {
    std::vector<std::vector<Element>> out{layoutAt(r, from)};
    for (const Json& l : r.lines)
        if (l.contains("layout") && l["frame"].get<long>() > from && l["frame"].get<long>() <= to) out.push_back(layoutAt(r, l["frame"].get<long>()));
    return out;
}

// Checks a stretch: every problem of every layout in it, and what shows and what does not.
void checkStretch(const RunResult& r, const Checkpoint& c, const Shape& shape) {
    std::set<std::string> seen, wrong;
    for (const std::vector<Element>& layout : layoutsDuring(r, c.from, c.to)) {
        for (const Element& e : layout) seen.insert(e.name);
        for (const std::string& p : problems(layout, shape.width, shape.height, c.only)) wrong.insert(p);
    }
    for (const std::string& name : c.shown) EXPECT_TRUE(seen.count(name)) << name << " is not on the screen";
    for (const std::string& name : c.hidden) EXPECT_FALSE(seen.count(name)) << name << " is on the screen";
    EXPECT_TRUE(wrong.empty()) << joined(std::vector<std::string>(wrong.begin(), wrong.end()));
}

const std::vector<std::string> kFlightHud = {
    "Minimap Camera", "Radar Label", "CanvasHUD/MissileLabel", "ArmorReadout", "XP Label", "PanelHUD/Speedometer", "PanelHUD/Counters",
    "PanelHUD/Throttle/Backing", "PanelHUD/Throttle/ButtonPower100", "CanvasHUD/ButtonPause", "CanvasHUD/ButtonChangeCamera",
    "CanvasTouch/ButtonNextTarget", "CanvasTouch/ButtonMachineGun", "CanvasTouch/ButtonMissile"};
// The fight's threat cues, all lit by the shots, the missile and the enemy the scripts put round the jet.
const std::vector<std::string> kThreatCues = {"Threat Cues/Hit Arc 1", "Threat Cues/Hit Arc 2", "Threat Cues/Hit Arc 3", "Threat Cues/Hit Arc 4",
                                              "Threat Cues/Missile Arc", "Threat Cues/Missile Label", "Threat Cues/Target Arrow"};
const std::vector<std::string> kMainMenu = {"Menu/Title1", "Menu/Title2", "Menu/ButtonStartGame/Face", "Menu/ButtonLeaderboard/Face",
                                            "Menu/ButtonMoreGames/Face", "Menu/ButtonMoreGames/ButtonMissions/Face", "Menu/ButtonSNS",
                                            "Version"};
const std::vector<std::string> kSelection = {"Menu/SelectTitle1", "Menu/SelectTitle2", "Menu/ButtonF22/Face", "Menu/ButtonF17/Face",
                                             "Menu/ButtonS37/Face", "Menu/ButtonSelect/Face", "Menu/ButtonBack/Face", "Version"};
const std::vector<std::string> kPauseMenu = {"CanvasMenuPause", "AdPlaceholder"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The jet held still, nose north, with no waves, and then shot at from every side, a missile fired at
// it from behind and an enemy held low behind on its left, off the screen.
const char* const kHeld[] = {"*.SpawnPointController.maximumEnemyNumber=0", "Player.FighterController.speed=0",
                             "Player.transform.position=[0, 60, -200]"};
const char* const kThreats = R"(
{"frame": 10, "spawn": {"template": "EnemyBullet", "position": [0, 60, -180], "euler": [0, 180, 0], "name": "Shot Ahead"}}
{"frame": 15, "spawn": {"template": "EnemyBullet", "position": [20, 60, -200], "euler": [0, 270, 0], "name": "Shot Right"}}
{"frame": 20, "spawn": {"template": "EnemyBullet", "position": [0, 60, -220], "euler": [0, 0, 0], "name": "Shot Behind"}}
{"frame": 25, "spawn": {"template": "EnemyBullet", "position": [-20, 60, -200], "euler": [0, 90, 0], "name": "Shot Left"}}
{"frame": 10, "spawn": {"template": "Enemy_F17", "position": [-60, 0, -280], "euler": [0, 0, 0], "name": "Bandit"}}
{"frame": 10, "set": {"watch": "Bandit.EnemyPlaneAI.enabled", "value": false}}
{"frame": 30, "spawn": {"template": "EnemyMissile", "position": [0, 60, -340], "euler": [0, 0, 0], "name": "Incoming"}}
)";

}  // namespace

// The whole tour on a phone: menus, the flight with the banner and every threat cue in both views,
// the pause and end-of-flight menus, the menus again with the banner, the missions screen.
TEST(HudLayoutRun, EveryScreenOfTheTourHoldsOnEveryShape) {
    const std::vector<Checkpoint> checkpoints = {
        {"main menu", 220, 259, kMainMenu, {kBanner}, {}},
        {"fighter selection", 335, 344, kSelection, {kBanner}, {}},
        {"flight with the banner", 480, 504, plus(plus(kFlightHud, kThreatCues), {kBanner, "CanvasTouch/Joystick/Base"}),
         {"CanvasHUD/ArmorLabel", "Player/Model/Cockpit/Gauges"}, {}},
        {"cockpit view", 515, 545, plus(plus(kFlightHud, kThreatCues), {kBanner, "Player/Model/Cockpit/Gauges", "Player/Model/Cockpit/Panel"}), {}, {}},
        {"pause menu", 560, 574, {"CanvasMenuPause/Title", "CanvasMenuPause/ButtonResume", "CanvasMenuPause/ButtonRestart", "CanvasMenuPause/ButtonMainMenu", kBanner},
         {"CanvasMenuPause/FlightOver/Title"}, kPauseMenu},
        {"end-of-flight menu", 805, 814,
         {"CanvasMenuPause/FlightOver/Title", "CanvasMenuPause/FlightOver/XP", "CanvasMenuPause/FlightOver/BestXP", "CanvasMenuPause/FlightOver/NewBest",
          "CanvasMenuPause/ButtonRestart", "CanvasMenuPause/ButtonMainMenu", kBanner},
         {"CanvasMenuPause/Title", "CanvasMenuPause/ButtonResume", "AdPlaceholder/AdInterstitial"}, kPauseMenu},
        {"main menu with the banner", 1000, 1059, plus(kMainMenu, {kBanner}), {}, {}},
        {"fighter selection with the banner", 1135, 1144, plus(kSelection, {kBanner}), {}, {}},
        {"missions screen with the banner", 1265, 1285, {"button:Back", "scrollView:", "label:01) Fly 300 km.", "texture:missions_background", kBanner}, {}, {}},
    };
    const std::string tour = tourScript();
    ASSERT_FALSE(tour.empty());
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        RunResult r = runner_test::runScript(run("Splash", 1290, shape, "android"), tour);
        ASSERT_EQ(r.code, 0) << r.err;
        for (const Checkpoint& c : checkpoints) {
            SCOPED_TRACE(c.name);
            checkStretch(r, c, shape);
        }
        // The dashboard keeps to the foot of the screen, under a quarter of it.
        const std::vector<Element> cockpit = layoutAt(r, 530);
        const Element* dash = find(cockpit, "Player/Model/Cockpit/Panel");
        ASSERT_TRUE(dash);
        EXPECT_LE(dash->r.top(), 0.25f * float(shape.height)) << "the cockpit's dashboard reaches up to " << dash->r.top();
    }
}

// The flight without a banner (no advert object in a flight started on its own), on a desktop (no
// stick) and on a phone, in the chase and the cockpit view, with every threat cue lit.
TEST(HudLayoutRun, TheFlightHoldsWithoutTheBannerOnDesktopsAndPhones) {
    for (const Shape& shape : kShapes)
        for (const char* platform : {"linux", "android"})
            for (bool cockpit : {false, true}) {
                SCOPED_TRACE(std::string(shape.name) + " " + platform + (cockpit ? " cockpit" : " chase"));
                kestrava::RunOptions o = run("GameScene01", 100, shape, platform);
                o.overrides.assign(std::begin(kHeld), std::end(kHeld));
                if (cockpit) o.overrides.push_back("Player.PlayerPlaneControl._isCockpitView=true");
                RunResult r = runner_test::runScript(o, kThreats);
                ASSERT_EQ(r.code, 0) << r.err;
                std::vector<std::string> hidden = {kBanner};
                if (std::string(platform) != "android") hidden.push_back("CanvasTouch/Joystick/Base");   // the stick shows on phones only
                if (!cockpit) hidden.push_back("Player/Model/Cockpit/Gauges");
                std::vector<std::string> shown = plus(kFlightHud, kThreatCues);
                if (cockpit) shown.push_back("Player/Model/Cockpit/Gauges");
                if (std::string(platform) == "android") shown.push_back("CanvasTouch/Joystick/Base");
                checkStretch(r, Checkpoint{"every frame with the cues", 50, 99, shown, hidden, {}}, shape);
                // The counter column starts at the same distance from the top-left corner on every shape.
                const std::vector<Element> layout = layoutAt(r, 60);
                const Element* missile = find(layout, "CanvasHUD/MissileLabel");
                ASSERT_TRUE(missile);
                const float scale = float(shape.height) / 720;
                EXPECT_NEAR(missile->r.x, 232 * scale, 3 * scale);
                EXPECT_NEAR(float(shape.height) - missile->r.top(), 14 * scale, 4 * scale);
            }
}

}  // namespace hud_layout_run_test
}  // namespace
