// The flight's XP, its HUD label and the stored best.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/TextMesh.h"
#include "progress/ScoreController.h"
#include "progress/StoredKeys.h"

namespace {
namespace score_controller_test {

using engine::World;

namespace {

// Checks how XP from kills reaches three places: the controller's running sum, the label text and
// the stored best. The rig wires a label and a controller into a private world and logs preference
// writes, which lets the tests tell a value that was left alone from one written again unchanged.
// Tests call setXP directly, mostly with no frame in between, and read the results at once. The
// later tests drop the rig and use a bare world to follow the shared instance through creation,
// destruction and scene reloads.
struct Flight {
    World w;
    ScoreController* score = nullptr;
    engine::TextMesh* label = nullptr;
    std::vector<std::pair<std::string, int>> writes;

    explicit Flight(int storedBest = -1) {
        // Seeded before the write hook is set, so the log starts empty. A negative argument leaves
        // the key absent, which is a different start from a stored 0.
        if (storedBest >= 0) w.prefs().setInt(StoredKeys::kBestXpCount, storedBest);
        // The hook captures this, so a rig must not be moved once built.
        w.prefs().onWrite = [this](const engine::Prefs::Write& write) { writes.emplace_back(write.key, write.value); };
        engine::GameObject* hud = w.createObject("XP Label");
        label = hud->addComponent<engine::TextMesh>();
        label->text = "XP: 0";
        score = w.createObject("ScoreController")->addComponent<ScoreController>();
        // Linked by hand here. A scene file does the same by object name, as the reload test
        // shows.
        score->labelXPCount = label;
        w.step(1.0f / 60);
    }
    // An absent key reads as 0, the same as a best of 0. Tests that care about the difference look
    // at the write log.
    int best() { return w.prefs().getInt(StoredKeys::kBestXpCount, 0); }
};

TEST(ScoreController, LabelAndBestFollowEachKill) {
    struct Case {
        const char* name;
        int storedBest;                  // -1: empty store
        std::vector<int> kills;          // XP per kill, in order
        std::string label;
        int best;
        std::vector<int> bestWrites;     // values written under bestXpCount, in order
    };
    // The best is written only when the new sum is strictly greater. With 20 stored, 5 + 15 = 20
    // writes nothing and one more point writes 21. With 100 stored, five kills of 20 only equal
    // it, then 1 and 5 write 101 and 106. A kill worth 0 on an empty store does not beat 0, so no
    // key is created.
    const Case cases[] = {
        {"first kill on an empty store", -1, {5}, "XP: 5", 5, {5}},
        {"every kill above the best lifts it", -1, {5, 20, 15, 10}, "XP: 50", 50, {5, 25, 40, 50}},
        {"equal to the best writes nothing", 20, {5, 15}, "XP: 20", 20, {}},
        {"one point more does", 20, {5, 15, 1}, "XP: 21", 21, {21}},
        {"a best of 100 holds until 101", 100, {20, 20, 20, 20, 20}, "XP: 100", 100, {}},
        {"and then moves", 100, {20, 20, 20, 20, 20, 1, 5}, "XP: 106", 106, {101, 106}},
        {"a kill worth 0 still updates the label", -1, {0}, "XP: 0", 0, {}},
        {"large sums in plain decimal", -1, {1000000, 234567}, "XP: 1234567", 1234567, {1000000, 1234567}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flight f(c.storedBest);
        for (int xp : c.kills) f.score->setXP(xp);
        EXPECT_EQ(f.label->text, c.label);
        EXPECT_EQ(f.best(), c.best);
        std::vector<int> bestWrites;
        for (const auto& [key, value] : f.writes) {
            EXPECT_EQ(key, StoredKeys::kBestXpCount) << "setXP writes no other key";
            bestWrites.push_back(value);
        }
        // Compares the whole sequence, so an extra write of an unchanged best would fail even
        // though the final value is right.
        EXPECT_EQ(bestWrites, c.bestWrites);
    }
}

// No frame passes between the three calls, so the label must be updated inside setXP itself, from
// the sum and not from the last kill.
TEST(ScoreController, KillsInOneFrameAddUpOnTheLabel) {
    Flight f;
    f.score->setXP(5);
    f.score->setXP(20);
    f.score->setXP(10);
    EXPECT_EQ(f.label->text, "XP: 35");
    EXPECT_EQ(f.score->xpCount, 35);
    f.w.step(1.0f / 60);
    EXPECT_EQ(f.label->text, "XP: 35") << "nothing rewrites the label between kills";
}

TEST(ScoreController, TheLabelIsLeftAloneUntilTheFirstKill) {
    Flight f;
    for (int i = 0; i < 5; ++i) f.w.step(1.0f / 60);
    // This is the text the rig put there, so the controller must not have touched it in six
    // frames.
    EXPECT_EQ(f.label->text, "XP: 0");
    EXPECT_TRUE(f.writes.empty());
}

TEST(ScoreController, WithoutALabelTheScoreStillCounts) {
    Flight f(3);
    // Empties the reference after the rig has set it. setXP has to skip the label and still add up
    // and raise the best from 3 to 5.
    f.score->labelXPCount.reset();
    f.score->setXP(5);
    EXPECT_EQ(f.score->xpCount, 5);
    EXPECT_EQ(f.best(), 5);
}

TEST(ScoreController, SaveScoreRunsOnceAndWritesNothing) {
    Flight f;
    f.w.prefs().setInt(StoredKeys::kHelicopterCount, 7);
    f.writes.clear();
    f.score->setXP(15);
    // setXP has just logged a new best of 15. Clearing here leaves the log to the two saveScore
    // calls alone.
    f.writes.clear();
    EXPECT_FALSE(f.score->scoreSaved);
    f.score->saveScore();
    EXPECT_TRUE(f.score->scoreSaved);
    // The second call finds scoreSaved already true and must leave everything as it was.
    f.score->saveScore();
    EXPECT_TRUE(f.score->scoreSaved);
    EXPECT_TRUE(f.writes.empty());
    EXPECT_EQ(f.w.prefs().getInt(StoredKeys::kHelicopterCount, 0), 7);
    EXPECT_EQ(f.score->xpCount, 15) << "saving keeps the flight's XP";
    EXPECT_FALSE(f.w.prefs().hasKey(StoredKeys::kF117Count)) << "reading a counter does not create it";
}

TEST(ScoreController, TheLatestControllerIsTheSharedOne) {
    World w;
    EXPECT_EQ(ScoreController::sharedInstance(), nullptr);
    auto* first = w.createObject("First")->addComponent<ScoreController>();
    EXPECT_EQ(ScoreController::sharedInstance(), first) << "registered at creation, before any frame";
    auto* second = w.createObject("Second")->addComponent<ScoreController>();
    EXPECT_EQ(ScoreController::sharedInstance(), second);
    // The first controller is still alive, yet it does not take over again: the shared instance
    // becomes null, so callers must be ready for that.
    w.destroy(&second->gameObject());
    w.step(1.0f / 60);
    EXPECT_EQ(ScoreController::sharedInstance(), nullptr) << "a destroyed controller reads as none";
}

TEST(ScoreController, ANewFlightCountsFromZero) {
    World w;
    auto json = engine::Json::parse(R"({"objects": [
        {"name": "XP", "components": {"TextMesh": {"text": ""}, "ScoreController": {"labelXPCount": "XP"}}}]})");
    w.loadSceneFromJson(json, "flight.json", "GameScene01");
    ScoreController::sharedInstance()->setXP(20);
    EXPECT_EQ(w.prefs().getInt(StoredKeys::kBestXpCount, 0), 20);
    w.loadSceneFromJson(json, "flight.json", "GameScene01");
    // Fetched again because the reload replaced the old controller. The sum restarts at 0 while
    // the stored best of 20 outlives the scene, and 5 does not beat it.
    ScoreController* fresh = ScoreController::sharedInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->xpCount, 0);
    EXPECT_FALSE(fresh->scoreSaved);
    fresh->setXP(5);
    EXPECT_EQ(w.find("XP")->getComponent<engine::TextMesh>()->text, "XP: 5");
    EXPECT_EQ(w.prefs().getInt(StoredKeys::kBestXpCount, 0), 20);
}

// Naming xpCount in scene data makes the load throw instead of giving the flight a head start.
TEST(ScoreController, CountIsRunTimeStateNotSceneData) {
    World w;
    EXPECT_THROW(w.loadSceneFromJson(engine::Json::parse(R"({"objects": [
                     {"name": "S", "components": {"ScoreController": {"xpCount": 50}}}]})"),
                                     "flight.json"),
                 engine::DataError);
}

}  // namespace

}  // namespace score_controller_test
}  // namespace
