// Watch paths: every form reads what the running game holds, and typos fail before the run.
#include <gtest/gtest.h>

#include "AppTestComponents.h"
#include "RunnerTestSupport.h"
#include "TestNames.h"
#include "app/Watch.h"

namespace {
namespace watch_test {

using engine::Json;
using kestrava::WatchPath;
using namespace runner_test;

namespace {

// Checks watch paths in three ways: reading, refusing bad text, and writing. Reading cases run the
// Probe fixture through the Runner and look the value up in a frame line by the path's own text.
// Bad paths go to WatchPath::parse alone, with no world, because they must fail before a game
// exists. Writes parse a path and apply it to a small World built from inline JSON, then look at
// the objects directly. The first two work from tables, so a new form or error is usually one more
// row.
struct WatchCase {
    // Becomes part of the test's name, so it must be unique in the table and made of characters
    // that GoogleTest accepts in a name.
    const char* label;
    // Also the key of the value in the frame line's watch object, so the lookup must use exactly
    // this text.
    const char* watchText;
    const char* expected;   // JSON, read at frame 1 of the Probe fixture
};

class WatchForm : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchForm, ReadsTheValueOfTheRunningGame) {
    const WatchCase& c = GetParam();
    // Two frames are the fewest that reach frame 1, where the expected values hold.
    kestrava::RunOptions o = fixture("Probe", 2);
    o.watches = {c.watchText};
    RunResult r = runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    Json got = r.watch(1, c.watchText);
    // The comparison goes into arrays item by item with a tolerance of 1e-4, so rounding in
    // rotations and positions passes while strings and flags must match exactly.
    EXPECT_TRUE(nearlyEqual(got, Json::parse(c.expected))) << c.watchText << " read " << got.dump();
}

// Values follow from one another. Kid is at local [1, 0, 0] under a parent scaled by 2 and turned
// 90 degrees about y, so its offset is [0, 0, -2] and its world position [10, 0, -2]. The updates
// field is 2 because frames 0 and 1 have both run, and Time.time is then one step of 1/60.
// Carriers count from 0, so *[1] is the second; Sleeper's AppProbe is inactive and *[2] finds
// nothing. What cannot be found reads null and does not stop the run.
INSTANTIATE_TEST_SUITE_P(
    Forms, WatchForm,
    ::testing::Values(
        WatchCase{"componentField", "Probe.AppProbe.speed", "2.5"},
        WatchCase{"stringField", "Probe.AppProbe.label", "\"first\""},
        WatchCase{"privateField", "Probe.AppProbe._hidden", "7"},
        WatchCase{"runTimeState", "Probe.AppProbe.updates", "2"},
        WatchCase{"enabledFlag", "Probe.AppProbe.enabled", "true"},
        WatchCase{"referenceReadsAsName", "Probe.AppProbe.target", "\"Other\""},
        WatchCase{"referenceFollowed", "Probe.AppProbe.target.AppProbe.label", "\"second\""},
        WatchCase{"referenceIntoEngineText", "*.AppProbe.caption.text", "\"Hello\""},
        WatchCase{"list", "Probe.AppProbe.values", "[1, 2, 3]"},
        WatchCase{"listItem", "Probe.AppProbe.values[1]", "2"},
        WatchCase{"listLength", "Probe.AppProbe.values.length", "3"},
        WatchCase{"listItemFollowed", "Probe.AppProbe.friends[1].name", "\"Title\""},
        WatchCase{"listItemMissing", "Probe.AppProbe.values[7]", "null"},
        WatchCase{"template", "Probe.AppProbe.copyOf", "\"ProbeCopy\""},
        WatchCase{"componentGameObject", "Probe.AppProbe.gameObject.name", "\"Probe\""},
        WatchCase{"componentTransform", "Other.AppProbe.transform.position", "[100, 0, 0]"},
        WatchCase{"objectTag", "Other.tag", "\"Enemy\""},
        WatchCase{"objectLayer", "Other.gameObject.layer", "3"},
        WatchCase{"activeInHierarchy", "Sleeper.active", "false"},
        WatchCase{"activeSelf", "Sleeper.activeSelf", "false"},
        WatchCase{"activeObject", "Probe.active", "true"},
        WatchCase{"position", "Kid.transform.position", "[10, 0, -2]"},
        WatchCase{"localPosition", "Kid.transform.localPosition", "[1, 0, 0]"},
        WatchCase{"rotation", "Parent.transform.rotation", "[0, 0.70710678, 0, 0.70710678]"},
        WatchCase{"eulerAngles", "Kid.transform.eulerAngles", "[0, 90, 30]"},
        WatchCase{"localEulerAngles", "Kid.transform.localEulerAngles", "[0, 0, 30]"},
        WatchCase{"localScale", "Parent.transform.localScale", "[2, 2, 2]"},
        WatchCase{"childByPath", "Parent/Kid.name", "\"Kid\""},
        WatchCase{"timeScale", "Time.timeScale", "1"},
        WatchCase{"time", "Time.time", "0.016666668"},
        WatchCase{"staticField", "AppProbe::sharedScale", "0.5"},
        WatchCase{"firstCarrier", "*.AppProbe.label", "\"first\""},
        WatchCase{"nthCarrier", "*[1].AppProbe.label", "\"second\""},
        WatchCase{"nthCarrierSkipsInactive", "*[2].AppProbe.label", "null"},
        WatchCase{"allCarriers", "**.AppProbe.label", "[\"first\", \"second\"]"},
        WatchCase{"countComponent", "#AppProbe", "2"},
        WatchCase{"countTag", "#tag:Enemy", "1"},
        WatchCase{"cameraFieldOfView", "Main Camera.Camera.fieldOfView", "50"},
        WatchCase{"cameraAspect", "*.Camera.aspect", "1.7777778"},
        WatchCase{"cameraDepthAndMask", "**.Camera.depth", "[0, 5]"},
        WatchCase{"cameraCullingMask", "HudCamera.Camera.cullingMask", "8"},
        WatchCase{"cameraOrthographicSize", "HudCamera.Camera.orthographicSize", "5"},
        WatchCase{"audioIsPlaying", "Speaker.AudioSource.isPlaying", "false"},
        WatchCase{"audioSettings", "Speaker.AudioSource.pitch", "1.25"},
        WatchCase{"audioVolume", "Speaker.AudioSource.volume", "0.5"},
        WatchCase{"audioLoop", "Speaker.AudioSource.loop", "true"},
        WatchCase{"audioClip", "Speaker.AudioSource.clip", "\"gun\""},
        WatchCase{"rendererMaterial", "Box.MeshRenderer.material", "\"Plain\""},
        WatchCase{"rendererVisible", "Box.MeshRenderer.isVisible", "true"},
        WatchCase{"textMesh", "Title.TextMesh.text", "\"Hello\""},
        WatchCase{"uiText", "PlayButton.Text.text", "\"Play\""},
        WatchCase{"rectAnchoredPosition", "PlayButton.RectTransform.anchoredPosition", "[10, 20]"},
        WatchCase{"rectSizeDelta", "PlayButton.RectTransform.sizeDelta", "[200, 50]"},
        WatchCase{"rectOnScreen", "PlayButton.RectTransform.rect", "[550, 355, 200, 50]"},
        WatchCase{"canvas", "Canvas.Canvas.sortingOrder", "2"},
        WatchCase{"missingObject", "Nobody.AppProbe.speed", "null"},
        WatchCase{"missingComponent", "Title.AppProbe.speed", "null"}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.label); });

// Ids are unique within a run and "**" lists the carriers in creation order.
TEST(Watch, AllCarriersGiveDistinctIdsInCreationOrder) {
    kestrava::RunOptions o = fixture("Probe", 1);
    o.watches = {"**.AppProbe.gameObject.id", "Probe.id", "Other.id"};
    RunResult r = runInProcess(o);
    ASSERT_EQ(r.code, 0) << r.err;
    Json ids = r.watch(0, "**.AppProbe.gameObject.id");
    // Stops the test before the indexing below if a carrier is absent. Sleeper also carries an
    // AppProbe but is inactive, so it is not listed.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], r.watch(0, "Probe.id"));
    EXPECT_EQ(ids[1], r.watch(0, "Other.id"));
    EXPECT_NE(ids[0], ids[1]);
}

// A value follows the game: a destroyed object reads null from the frame after its removal.
TEST(Watch, ValuesFollowTheGameFromFrameToFrame) {
    kestrava::RunOptions o = fixture("Probe", 4);
    o.watches = {"Probe.AppProbe.count", "Sleeper.active", "#AppProbe"};
    // An action given for a frame shows in that same frame's line: the count is 0 on frame 0 and 4
    // on frame 1. Sleeper is woken through activeSelf and observed through active.
    RunResult r = runScript(o,
                            "{\"frame\": 1, \"send\": {\"object\": \"Probe\", \"message\": \"add\", \"arg\": 4}}\n"
                            "{\"frame\": 2, \"set\": {\"watch\": \"Sleeper.activeSelf\", \"value\": true}}\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watch(0, "Probe.AppProbe.count"), 0);
    EXPECT_EQ(r.watch(1, "Probe.AppProbe.count"), 4);
    EXPECT_EQ(r.watch(1, "Sleeper.active"), false);
    EXPECT_EQ(r.watch(2, "Sleeper.active"), true);
    EXPECT_EQ(r.watch(1, "#AppProbe"), 2);
    // Waking Sleeper brings its AppProbe into the count on the same frame, from 2 to 3, because
    // only active carriers are counted.
    EXPECT_EQ(r.watch(2, "#AppProbe"), 3);
}

struct BadPath {
    const char* watchText;
    // A fragment that the error must contain, not the whole text, so the wording around it can
    // change without breaking the row.
    const char* message;
};

class WatchParseError : public ::testing::TestWithParam<BadPath> {};

TEST_P(WatchParseError, NamesWhatIsWrong) {
    WatchPath path;
    std::string error;
    // Parsing gets no world, so types, fields and syntax are checked from the text alone.
    EXPECT_FALSE(WatchPath::parse(GetParam().watchText, path, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The misspelled fields are deliberate. No row has an unknown object name, because that is not a
// parse error: objects come and go during a run, so such a path parses and reads null, as
// missingObject shows above.
INSTANTIATE_TEST_SUITE_P(
    Paths, WatchParseError,
    ::testing::Values(BadPath{"", "empty"},
                      BadPath{"Probe.NoSuchThing.x", "'NoSuchThing' is neither a component type"},
                      BadPath{"Probe.AppProbe.sped", "AppProbe has no field 'sped'"},
                      BadPath{"Probe.AppProbe.transform.posiiton", "Transform has no field 'posiiton'"},
                      BadPath{"*.speed", "followed by a component type"},
                      BadPath{"**", "followed by a component type"},
                      BadPath{"*[x].AppProbe.speed", "*[N]"},
                      BadPath{"Time.clock", "Time has time, timeScale"},
                      BadPath{"#NoSuchThing", "unknown component type 'NoSuchThing'"},
                      BadPath{"#tag:", "needs a tag name"},
                      BadPath{"NoClass::x", "unknown class 'NoClass'"},
                      BadPath{"AppProbe::nothing", "AppProbe has no static field 'nothing'"},
                      BadPath{"Probe..name", "empty step"},
                      BadPath{"Probe.", "nothing after"},
                      BadPath{"Probe.AppProbe.values[a]", "[N]"},
                      BadPath{"Probe.AppProbe[0]", "follows a list"}),
    testnames::by([](const BadPath& c) { return testnames::spelled(c.watchText); }));

// Writing: fields, transforms, flags, the clock and statics, with the reason when it cannot.
TEST(Watch, WritesWhatItNamesAndRefusesWhatItCannot) {
    engine::World world;
    world.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "A", "components": {"AppProbe": {"speed": 1}}},
        {"name": "B", "components": {"AppProbe": {"speed": 2}}}]})"), "inline.json");
    // Gives false whether the path fails to parse or the write is refused, and in both cases the
    // reason is left in error.
    auto set = [&](const std::string& watchText, const Json& value, std::string& error) {
        WatchPath path;
        if (!WatchPath::parse(watchText, path, error)) return false;
        return path.write(world, value, error);
    };
    std::string error;
    EXPECT_TRUE(set("A.AppProbe.speed", 6.5, error)) << error;
    EXPECT_FLOAT_EQ(world.find("A")->getComponent<AppProbe>()->speed, 6.5f);
    EXPECT_TRUE(set("**.AppProbe.label", "all", error)) << error;
    // B is the one to check: a write that stopped at the first carrier would change A only.
    EXPECT_EQ(world.find("B")->getComponent<AppProbe>()->label, "all");
    // A reference is written by the object's name, the same form in which it is read.
    EXPECT_TRUE(set("A.AppProbe.target", "B", error)) << error;
    EXPECT_EQ(world.find("A")->getComponent<AppProbe>()->target.get(), world.find("B"));
    EXPECT_TRUE(set("B.transform.position", Json::array({1, 2, 3}), error)) << error;
    EXPECT_FLOAT_EQ(world.find("B")->transform().position().z, 3);
    EXPECT_TRUE(set("B.AppProbe.enabled", false, error)) << error;
    EXPECT_FALSE(world.find("B")->getComponent<AppProbe>()->enabled());
    EXPECT_TRUE(set("Time.timeScale", 0.25, error)) << error;
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.25f);
    // The static field outlives this world, and the staticField case expects 0.5 in the same
    // program. It is put back after the check, and the EXPECT macros in between do not return
    // early, so the restore is reached even when one fails.
    float saved = AppProbe::sharedScale;
    EXPECT_TRUE(set("AppProbe::sharedScale", 3, error)) << error;
    EXPECT_FLOAT_EQ(AppProbe::sharedScale, 3);
    AppProbe::sharedScale = saved;
    // Switching A off comes last among the writes because A is inactive from here on; the check
    // then uses findAny where the earlier ones use find.
    EXPECT_TRUE(set("A.activeSelf", false, error)) << error;
    EXPECT_FALSE(world.findAny("A")->activeSelf());

    struct Refusal {
        const char* watchText;
        // Held as Json so that one table can carry strings, numbers and arrays.
        Json value;
        const char* message;
    };
    // These paths are well formed, so the refusal comes from the write. An absent object, which
    // reads as null, is an error here, and a list can be replaced only as a whole. The rows use B,
    // which is still active.
    const Refusal refusals[] = {
        {"B.AppProbe.speed", "fast", "expected a number"},
        {"B.AppProbe.target", "Nobody", "no object named 'Nobody'"},
        {"Nobody.AppProbe.speed", 1, "no object named 'Nobody'"},
        {"B.id", 5, "read-only"},
        {"Time.time", 5, "read-only"},
        {"B.AppProbe.values[0]", 1, "set the whole list"},
        {"B.transform.forward", Json::array({0, 0, 1}), "read-only"},
    };
    for (const Refusal& r : refusals) {
        // Cleared for each row so that a message left by the row before cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(set(r.watchText, r.value, error)) << r.watchText;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.watchText << ": " << error;
    }
}

}  // namespace

}  // namespace watch_test
}  // namespace
