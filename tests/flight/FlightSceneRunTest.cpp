// The flight scene as a player meets it: the real GameScene01 run headless through the runner, with
// scripted keys and taps and watched values, as `kestrava --headless --scene GameScene01` would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestNames.h"
#include "app/CommandLine.h"
#include "app/Runner.h"
#include "combat/HealthScript.h"
#include "engine/core/World.h"
#include "flight/PlayerPlaneControl.h"

namespace {
namespace flight_scene_run_test {

using engine::Json;

namespace {

constexpr float kDt = 1.0f / 60;

struct RunSetup {
    std::vector<std::string> watches;
    std::vector<std::string> overrides;
    std::string script;                 // JSON Lines
    std::string platform;               // "": the desktop
    int storedFighter = -1;             // -1: nothing stored
    bool quietSky = true;               // no enemy waves, and the jet cannot be shot down
};

// One headless run of GameScene01 in this process, stepped frame by frame.
class FlightRun {
public:
    explicit FlightRun(const RunSetup& setup) : setup_(setup), runner_(options(setup)) {
        runner_.setStreams(out_, err_);
        PlayerPlaneControl::seekerLaunchTime = -1;
        code_ = runner_.open();
        if (code_ == 0) code_ = runner_.loadFirstScene();
    }
    ~FlightRun() { runner_.finish(code_); }

    // Runs frames until `frame` (exclusive of nothing: the frame with that number is the last run).
    void runTo(long frame) {
        while (code_ == 0 && runner_.framesRun() <= frame) {
            if (setup_.quietSky) calmSky();
            code_ = runner_.stepFrame(kDt);
        }
        ASSERT_EQ(code_, 0) << err_.str();
    }
    Json watch(long frame, const std::string& watchText) {
        parse();
        return frame < static_cast<long>(frames_.size()) ? frames_[frame]["watch"].value(watchText, Json()) : Json();
    }
    float number(long frame, const std::string& watchText) { return watch(frame, watchText).get<float>(); }
    std::vector<Json> events(const std::string& kind) {
        parse();
        return events_[kind];
    }
    float time(long frame) {
        parse();
        return frames_[frame]["time"].get<float>();
    }
    engine::World& world() { return *runner_.world(); }

private:
    static kestrava::RunOptions options(const RunSetup& s) {
        kestrava::RunOptions o;
        o.headless = true;
        o.scene = "GameScene01";
        o.prefsPath = ":memory:";
        o.keepTrace = true;
        o.quiet = true;
        o.watches = s.watches;
        o.overrides = s.overrides;
        o.platform = s.platform;
        if (s.storedFighter >= 0) o.prefSets.push_back({"currentFighter", s.storedFighter});
        o.hasInputText = true;
        o.inputText = s.script;
        o.inputLabel = "flight-script.jsonl";
        return o;
    }
    // The behaviour under test is the flight's own, so the fight is kept out of it: no waves, and
    // the jet's armour topped up before every frame.
    void calmSky() {
        engine::World& w = world();
        if (engine::GameObject* waves = w.findAny("Wave Controller")) waves->setActive(false);
        for (engine::GameObject* enemy : w.findGameObjectsWithTag("enemy")) enemy->setActive(false);
        if (PlayerPlaneControl* p = PlayerPlaneControl::SharedInstance())
            if (HealthScript* h = p->healthScript.get()) h->health = 100000;
    }
    void parse() {
        const auto& lines = runner_.traceLines();
        for (; parsed_ < lines.size(); ++parsed_) {
            Json line = Json::parse(lines[parsed_]);
            if (line.contains("watch")) frames_.push_back(std::move(line));
            else
                for (auto it = line.begin(); it != line.end(); ++it)
                    if (it.key() != "frame") events_[it.key()].push_back(line);
        }
    }

    RunSetup setup_;
    std::ostringstream out_, err_;
    kestrava::Runner runner_;
    int code_ = 0;
    std::size_t parsed_ = 0;
    std::vector<Json> frames_;
    std::map<std::string, std::vector<Json>> events_;
};

std::string key(long frame, const char* name, bool down) {
    return Json{{"frame", frame}, {"key", name}, {"down", down}}.dump() + "\n";
}
std::string tap(long frame, const char* name) { return Json{{"frame", frame}, {"tap", name}}.dump() + "\n"; }

const char* kTurn = "*.PlayerPlaneControl.movementLeftRight";
const char* kSpeed = "*.FighterController.speed";
const char* kTarget = "*.EnginePowerController.newSpeed";
const char* kReadout = "*.Speedometer.textMesh.text";
const char* kPosition = "Player.transform.position";

// With the default rate the turn demand saturates after 50 s of holding; letting go zeroes it in the
// same frame; both keys together turn left.
TEST(FlightScene, HoldingRightSaturatesTheTurnAtFiftySecondsWithTheDefaultRate) {
    RunSetup s;
    s.watches = {kTurn};
    s.overrides = {"*.PlayerPlaneControl.movementSpeed=0.01", "*.FighterController.speed=0"};
    s.script = key(0, "Right", true) + key(3060, "Right", false) + key(3070, "Left", true) + key(3070, "Right", true);
    FlightRun run(s);
    run.runTo(3130);

    long first = -1;
    for (long f = 0; f < 3060 && first < 0; ++f) {
        const float v = run.number(f, kTurn);
        ASSERT_GE(v, -0.5f);
        if (v == -0.5f) first = f;
    }
    ASSERT_GE(first, 0) << "never saturated";
    EXPECT_GE(run.time(first), 49.0f);
    EXPECT_LE(run.time(first), 50.0f + 1.5f * kDt);
    EXPECT_EQ(run.number(3059, kTurn), -0.5f);
    EXPECT_EQ(run.number(3060, kTurn), 0.0f) << "released: zero in the same frame";
    EXPECT_GT(run.number(3130, kTurn), 0.0f) << "left and right together turn left";
    EXPECT_NEAR(run.number(3130, kTurn), 61 * 0.01f * kDt, 1e-5f);
}

// A pull-up into the ceiling: the jet climbs to maximumY and is held there while it flies on.
TEST(FlightScene, TheJetNeverRisesAboveTheCeiling) {
    RunSetup s;
    s.watches = {kPosition, "*.FighterController.maximumY"};
    s.script = key(0, "Down", true) + key(150, "Down", false);
    FlightRun run(s);
    run.runTo(900);
    const float ceiling = run.number(0, "*.FighterController.maximumY");
    long atCeiling = -1;
    for (long f = 0; f <= 900; ++f) {
        const float y = run.watch(f, kPosition)[1].get<float>();
        ASSERT_LE(y, ceiling) << "frame " << f;
        if (y == ceiling && atCeiling < 0) atCeiling = f;
    }
    ASSERT_GE(atCeiling, 0) << "the climb never reached the ceiling";
    const Json a = run.watch(atCeiling, kPosition), b = run.watch(atCeiling + 30, kPosition);
    EXPECT_EQ(b[1].get<float>(), ceiling);
    EXPECT_GT(std::hypot(b[0].get<float>() - a[0].get<float>(), b[2].get<float>() - a[2].get<float>()), 5.0f)
        << "held at the ceiling, it still flies on";
}

// Outside the battle area the jet faces "Origem" within the frame, whatever the stick says.
TEST(FlightScene, OutsideTheAreaTheJetTurnsToFaceOrigemInOneFrame) {
    RunSetup s;
    s.watches = {kPosition, "Player.transform.forward", "Origem.transform.position", "*.PlayerPlaneControl.maxDistanceFromOrigem"};
    s.script = key(0, "Left", true);
    FlightRun run(s);
    run.runTo(10);
    engine::Transform& jet = run.world().findAny("Player")->transform();
    const engine::Vec3 centre = run.world().findAny("Origem")->transform().position();
    const float radius = run.number(10, "*.PlayerPlaneControl.maxDistanceFromOrigem");
    jet.setPosition(centre + engine::Vec3{radius * 0.8f, 0, radius * 0.8f});   // outside, nose away from the centre
    jet.setEulerAngles(engine::Vec3{0, 45, 0});
    run.runTo(11);
    const Json p = run.watch(11, kPosition), f = run.watch(11, "Player.transform.forward");
    const engine::Vec3 at{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    const engine::Vec3 nose{f[0].get<float>(), f[1].get<float>(), f[2].get<float>()};
    EXPECT_NEAR(glm::dot(nose, glm::normalize(centre - at)), 1.0f, 1e-3f);
}

// Left alone, the jet reaches the edge of the area and comes back in a smooth turn: no frame turns
// the heading by more than the turn-back's rate allows, and the jet never gets past the edge. With
// the band switched off the leash alone swings it round in a single frame.
TEST(FlightScene, LeftAloneTheJetComesBackFromTheEdgeInASmoothTurn) {
    const char* kHeading = "Player.transform.eulerAngles";
    constexpr long kFrames = 1320;   // the jet reaches the band at about 17 s and is round by 21 s
    auto fly = [&](bool band) {
        RunSetup s;
        s.watches = {kPosition, kHeading, "Origem.transform.position", "*.PlayerPlaneControl.maxDistanceFromOrigem",
                     "*.PlayerPlaneControl.returnTurnSpeed"};
        if (!band) s.overrides = {"Player.PlayerPlaneControl.returnZone=0"};
        auto run = std::make_unique<FlightRun>(s);
        run->runTo(kFrames);
        return run;
    };
    auto largestTurn = [&](FlightRun& run, float& farthest) {
        const Json c = run.watch(0, "Origem.transform.position");
        const engine::Vec3 centre{c[0].get<float>(), c[1].get<float>(), c[2].get<float>()};
        float largest = 0;
        farthest = 0;
        for (long f = 1; f <= kFrames; ++f) {
            const float before = run.watch(f - 1, kHeading)[1].get<float>(), after = run.watch(f, kHeading)[1].get<float>();
            largest = std::max(largest, std::fabs(engine::math::deltaAngle(before, after)));
            const Json p = run.watch(f, kPosition);
            farthest = std::max(farthest, glm::length(engine::Vec3{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()} - centre));
        }
        return largest;
    };

    auto eased = fly(true);
    const float radius = eased->number(0, "*.PlayerPlaneControl.maxDistanceFromOrigem");
    const float rate = eased->number(0, "*.PlayerPlaneControl.returnTurnSpeed");
    float farthest = 0;
    const float largest = largestTurn(*eased, farthest);
    EXPECT_LE(largest, rate * kDt + 0.01f) << "the heading turns smoothly";
    EXPECT_LT(farthest, radius) << "and the jet never gets past the edge";
    const float turned = std::fabs(engine::math::deltaAngle(eased->watch(0, kHeading)[1].get<float>(), eased->watch(kFrames, kHeading)[1].get<float>()));
    EXPECT_GT(turned, 120) << "it did come round toward the centre";

    auto snapped = fly(false);
    float snappedFarthest = 0;
    EXPECT_GT(largestTurn(*snapped, snappedFarthest), 90) << "without the band the leash swings it round in a frame";
    EXPECT_GT(snappedFarthest, radius);
}

struct ThrottleCase {
    const char* name;
    int storedFighter;
    float factor;       // listOfFighterSpeedFactor of that fighter, as the scene sets it
    float displayScale; // listOfMaxSpeed
    const char* platform;
};

class Throttle : public ::testing::TestWithParam<ThrottleCase> {};

// Full throttle: the target is factor x 9; the speed climbs by 0.1 every 0.15 s of game time and
// stops at the first step that reaches the target; the readout follows. Tapping the level already
// reached leaves the speed alone; a tap beside the column changes nothing; a lower level ramps down
// and unlights the levels above it.
TEST_P(Throttle, TheColumnSetsTheTargetAndTheRampFollows) {
    const ThrottleCase& c = GetParam();
    RunSetup s;
    s.watches = {kSpeed, kTarget, kReadout, "PanelHUD/Throttle/ButtonPower100.MeshRenderer.enabled",
                 "PanelHUD/Throttle/ButtonPower50.MeshRenderer.enabled", "PanelHUD/Throttle/ButtonPower25.MeshRenderer.enabled",
                 "*.EnginePowerController.listOfFighterSpeedFactor", "*.Speedometer.listOfMaxSpeed", "Player.AudioSource.pitch"};
    s.storedFighter = c.storedFighter;
    s.platform = c.platform;
    // 30: full throttle from the starting speed; 500: full again (already reached); 560: beside the
    // column; 600: a quarter.
    s.script = tap(30, "ButtonPower100") + tap(500, "ButtonPower100") +
               Json{{"frame", 560}, {"mouse", {{"x", 640}, {"y", 360}, {"button", "left"}, {"down", true}}}}.dump() + "\n" +
               Json{{"frame", 561}, {"mouse", {{"button", "left"}, {"down", false}}}}.dump() + "\n" + tap(600, "ButtonPower25");
    FlightRun run(s);
    run.runTo(1500);

    ASSERT_FLOAT_EQ(run.watch(0, "*.EnginePowerController.listOfFighterSpeedFactor")[c.storedFighter].get<float>(), c.factor);
    ASSERT_FLOAT_EQ(run.watch(0, "*.Speedometer.listOfMaxSpeed")[c.storedFighter].get<float>(), c.displayScale);
    const float start = run.number(29, kSpeed);
    const float full = c.factor * 9;
    EXPECT_FLOAT_EQ(run.number(30, kTarget), full);
    EXPECT_FLOAT_EQ(run.number(30, "Player.AudioSource.pitch"), 1.0f);

    // The ramp up: steps of 0.1, 9 frames (0.15 s) apart, until the first step at or past the target.
    std::vector<long> steps;
    for (long f = 31; f < 500; ++f) {
        const float before = run.number(f - 1, kSpeed), now = run.number(f, kSpeed);
        if (now == before) continue;
        EXPECT_NEAR(now - before, 0.1f, 1e-4f) << "frame " << f;
        steps.push_back(f);
    }
    // The first step runs on the frame after the tap (the scheduled-calls pass of that frame), then
    // one every 0.15 s: nine frames at 60 fps.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0], 31);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 9);
    const float reached = run.number(499, kSpeed);
    EXPECT_GE(reached, full - 1e-4f);
    EXPECT_LT(run.number(steps.back() - 1, kSpeed), full - 1e-3f) << "no step after the target was reached";
    EXPECT_EQ(static_cast<long>(steps.size()), static_cast<long>(std::ceil((full - start) / 0.1f - 0.01f)));

    // The readout: the display scale times the speed over ten, truncated.
    for (long f : {29L, steps.front(), 499L}) {
        const long kmh = static_cast<long>(c.displayScale * run.number(f, kSpeed) / 10.0f);
        EXPECT_EQ(run.watch(f, kReadout).get<std::string>(), "Speed: " + std::to_string(kmh) + " km/h");
    }

    // Full again: nothing moves; beside the column: nothing changes.
    for (long f = 500; f < 600; ++f) {
        EXPECT_EQ(run.number(f, kSpeed), reached) << "frame " << f;
        EXPECT_FLOAT_EQ(run.number(f, kTarget), full);
    }

    // A quarter: five times the factor, ramping down; the column is lit from 25 down.
    EXPECT_FLOAT_EQ(run.number(600, kTarget), c.factor * 5);
    EXPECT_FALSE(run.watch(600, "PanelHUD/Throttle/ButtonPower100.MeshRenderer.enabled").get<bool>());
    EXPECT_FALSE(run.watch(600, "PanelHUD/Throttle/ButtonPower50.MeshRenderer.enabled").get<bool>());
    EXPECT_TRUE(run.watch(600, "PanelHUD/Throttle/ButtonPower25.MeshRenderer.enabled").get<bool>());
    EXPECT_FLOAT_EQ(run.number(600, "Player.AudioSource.pitch"), 0.4f);
    EXPECT_NEAR(run.number(601 + 9 * 20 - 1, kSpeed), reached - 2.0f, 1e-3f) << "down by 0.1 every 0.15 s";
}

INSTANTIATE_TEST_SUITE_P(FlightScene, Throttle, ::testing::Values(
    ThrottleCase{"F22", 0, 3.6f, 744, ""}, ThrottleCase{"F17", 1, 3.4f, 626, ""},
    ThrottleCase{"S37", 2, 3.5f, 698, ""}, ThrottleCase{"F22ByTouch", 0, 3.6f, 744, "android"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlightScene, TheViewButtonAlternatesChaseAndCockpit) {
    RunSetup s;
    s.watches = {"Main Camera.Camera.fieldOfView", "Player/Model/Cockpit.active", "Anguler.active", "Player/Model/F22.active"};
    s.script = tap(20, "ButtonChangeCamera") + tap(40, "ButtonChangeCamera") + tap(60, "ButtonChangeCamera");
    FlightRun run(s);
    run.runTo(80);
    struct Expect { long frame; float fov; bool cockpit; };
    for (const Expect& e : {Expect{10, 50, false}, Expect{30, 70, true}, Expect{50, 50, false}, Expect{70, 70, true}}) {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_EQ(run.number(e.frame, "Main Camera.Camera.fieldOfView"), e.fov);
        EXPECT_EQ(run.watch(e.frame, "Player/Model/Cockpit.active").get<bool>(), e.cockpit);
        EXPECT_EQ(run.watch(e.frame, "Anguler.active").get<bool>(), e.cockpit);
        EXPECT_EQ(run.watch(e.frame, "Player/Model/F22.active").get<bool>(), !e.cockpit);
    }
}

// The pause button stops the clock and the sound; resume brings both back.
TEST(FlightScene, PauseAndResume) {
    RunSetup s;
    s.watches = {"Time.timeScale", "Time.time", "Player.AudioSource.time", "CanvasMenuPause.Canvas.enabled"};
    s.script = tap(30, "ButtonPause") + tap(90, "ButtonResume");
    FlightRun run(s);
    run.runTo(120);
    EXPECT_EQ(run.number(29, "Time.timeScale"), 1.0f);
    long paused = -1;
    for (long f = 30; f < 90 && paused < 0; ++f)
        if (run.number(f, "Time.timeScale") == 0.0f) paused = f;
    ASSERT_GE(paused, 0) << "the pause button did not stop the clock";
    EXPECT_TRUE(run.watch(paused, "CanvasMenuPause.Canvas.enabled").get<bool>());
    // From the next frame on, game time and the engine sound stand still.
    for (long f = paused + 2; f < 90; ++f) {
        EXPECT_EQ(run.number(f, "Time.time"), run.number(paused + 1, "Time.time"));
        EXPECT_EQ(run.number(f, "Player.AudioSource.time"), run.number(paused + 1, "Player.AudioSource.time"));
    }
    EXPECT_EQ(run.number(93, "Time.timeScale"), 1.0f);
    EXPECT_FALSE(run.watch(93, "CanvasMenuPause.Canvas.enabled").get<bool>());
    EXPECT_GT(run.number(120, "Time.time"), run.number(93, "Time.time"));
    EXPECT_NE(run.number(120, "Player.AudioSource.time"), run.number(93, "Player.AudioSource.time"));
}

struct LeaveCase {
    const char* button;
    const char* scene;
};

class LeaveFlight : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeaveFlight, FromThePauseMenuWithTheClockRunning) {
    const LeaveCase& c = GetParam();
    RunSetup s;
    s.watches = {"Time.timeScale", "Time.time"};
    s.script = tap(30, "ButtonPause") + tap(60, c.button);
    s.quietSky = false;
    FlightRun run(s);
    run.runTo(100);
    std::vector<Json> loads = run.events("load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["load"].get<std::string>(), c.scene);
    const long at = loads[1]["frame"].get<long>();
    EXPECT_GT(at, 60);
    EXPECT_LT(at, 64);
    EXPECT_EQ(run.number(at + 1, "Time.timeScale"), 1.0f);
    EXPECT_GT(run.number(at + 10, "Time.time"), run.number(at + 1, "Time.time"));
}

INSTANTIATE_TEST_SUITE_P(FlightScene, LeaveFlight, ::testing::Values(
    LeaveCase{"ButtonRestart", "GameScene01"}, LeaveCase{"ButtonMainMenu", "MainMenu"}),
    testnames::by([](const LeaveCase& c) { return std::string(c.button); }));

}  // namespace

}  // namespace flight_scene_run_test
}  // namespace
