/*
 * Loads scenes and templates, from JSON text or from a temporary data folder, and checks both the
 * objects that result and the errors that bad data gives. A test writes its files through DataDir,
 * builds a World on that folder and loads by name; loadError turns a refused load into its
 * message, so that tests can look for the file, line and JSON path in it. The later tests split a
 * load into building on a thread and waking afterwards, and check that a World refused by its
 * constructor leaves the current one in place. ProbeComponent's journal is shared between worlds,
 * so a test that compares journals clears it before each run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "CoreTestComponents.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/Physics.h"

namespace {
namespace scene_loader_test {

using engine::DataError;
using engine::Json;
using engine::World;

namespace {

// A throwaway data folder with the given files.
struct DataDir {
    std::filesystem::path root;
    explicit DataDir(const std::map<std::string, std::string>& files) {
        // The process id and the test's name keep runs side by side out of each other's folder.
        // Two DataDirs in one test would get the same path, and the second would wipe the first,
        // so a test that needs several must let each go before it makes the next.
        root = std::filesystem::temp_directory_path() /
               ("kestrava-loader-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended early may have left, so that the folder holds just the
        // files of this test.
        std::filesystem::remove_all(root);
        for (const auto& [name, text] : files) {
            auto p = root / name;
            std::filesystem::create_directories(p.parent_path());
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before a World reads it.
            std::ofstream(p) << text;
        }
    }
    ~DataDir() { std::filesystem::remove_all(root); }
    engine::WorldOptions options() const {
        engine::WorldOptions o;
        o.dataDir = root.string();
        return o;
    }
};

// Gives the message of a refused load, or an empty string when the scene loads. Just DataError is
// caught: an exception of another type escapes and fails the test.
std::string loadError(World& w, const std::string& scene) {
    try {
        w.loadSceneNow(scene);
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(SceneLoader, BuildsObjectsFieldsChildrenAndReferences) {
    World w;
    w.loadSceneFromJson(Json::parse(R"({
        "name": "Fixture",
        "objects": [
            {"name": "Leader", "tag": "Player", "position": [1, 2, 3], "euler": [0, 90, 0],
             "components": {"ProbeComponent": {"label": "lead", "speed": 2.5, "buddy": "Wing/Tip", "anchor": "Wing",
                                               "friends": ["Wing", "Wing/Tip"]}}},
            {"name": "Wing", "active": false, "children": [{"name": "Tip", "layer": 3}]}
        ]})"), "fixture.json");
    auto* lead = w.find("Leader")->getComponent<ProbeComponent>();
    EXPECT_EQ(lead->label, "lead");
    EXPECT_FLOAT_EQ(lead->speed, 2.5f);
    EXPECT_EQ(w.find("Leader")->tag, "Player");
    EXPECT_NEAR(w.find("Leader")->transform().eulerAngles().y, 90, 1e-3);
    ASSERT_TRUE(lead->buddy);
    EXPECT_EQ(lead->buddy->name, "Tip");
    EXPECT_EQ(lead->buddy->layer, 3);
    // Wing is inactive, so the test looks it up with findAny. The anchor field holds a component,
    // and the comparison therefore goes through its gameObject().
    EXPECT_EQ(&lead->anchor->gameObject(), w.findAny("Wing"));
    ASSERT_EQ(lead->friends.size(), 2u);
    // Tip is not marked inactive in the data; it is inactive through its parent Wing.
    EXPECT_FALSE(w.findAny("Tip")->activeInHierarchy());
}

TEST(SceneLoader, ReportsEveryBadFieldWithFileObjectAndPath) {
    struct Case { const char* components; const char* expected; };
    const Case cases[] = {
        {R"({"ProbeComponent": {"sped": 1}})", "fixture.json: /objects/0/components/ProbeComponent/sped (object 'Thing'): unknown field of ProbeComponent"},
        {R"({"ProbeComponent": {"speed": "fast"}})", "/objects/0/components/ProbeComponent/speed (object 'Thing'): expected a number, got a string"},
        {R"({"NoSuchThing": {}})", "/objects/0/components/NoSuchThing (object 'Thing'): unknown component 'NoSuchThing'"},
        {R"({"ProbeComponent": {"buddy": "Nobody"}})", "/objects/0/components/ProbeComponent/buddy (object 'Thing'): no object named 'Nobody'"},
        {R"({"ProbeComponent": {"counter": 3}})", "'counter' is run-time state of ProbeComponent"},
        {R"({"ProbeComponent": {"spawnTemplate": "Missing"}})", "template 'Missing' cannot be used"},
    };
    // Each case gets a World of its own, so no object named Thing is left from the case before.
    // The expected text is searched for as a part of the message, which lets a case spell out just
    // the piece it is about.
    for (const auto& c : cases) {
        World w;
        std::string scene = std::string(R"({"objects": [{"name": "Thing", "components": )") + c.components + "}]}";
        try {
            w.loadSceneFromJson(Json::parse(scene), "fixture.json");
            // ADD_FAILURE records the failure and goes on, so one accepted case does not hide the
            // results of those after it.
            ADD_FAILURE() << "accepted " << c.components;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SceneLoader, CollectsAllErrorsOfAFile) {
    World w;
    try {
        // Three mistakes on two levels: an unknown key on the object, an unknown field in the
        // component and a known field with a value of the wrong type. A loader that stopped at the
        // first would miss at least two of the paths looked for below.
        w.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "A", "colour": 1, "components": {"ProbeComponent": {"sped": 1, "speed": true}}}]})"),
                            "many.json");
        FAIL();
    } catch (const DataError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("/objects/0/colour"), std::string::npos);
        EXPECT_NE(what.find("/sped"), std::string::npos);
        EXPECT_NE(what.find("/speed"), std::string::npos);
    }
}

TEST(SceneLoader, FilesCutOffOrMissingNameTheFileAndLine) {
    DataDir data({{"build.json", R"({"scenes": ["Cut", "Good"]})"},
                  {"scenes/Cut.json", "{\n  \"objects\": [\n    {\"name\": \"A\"\n"},
                  {"scenes/Good.json", R"({"objects": [{"name": "A"}]})"}});
    World w(data.options());
    std::string err = loadError(w, "Cut");
    EXPECT_NE(err.find("scenes/Cut.json: line 4"), std::string::npos) << err;
    EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;
    EXPECT_NE(loadError(w, "Nowhere").find("no scene named 'Nowhere'"), std::string::npos);
    EXPECT_EQ(loadError(w, "Good"), "");
    EXPECT_EQ(w.buildScenes(), (std::vector<std::string>{"Cut", "Good"}));
}

TEST(SceneLoader, TemplatesAreCopiedWithTheirOwnReferencesAndPlacedInScenes) {
    // The template names its own child by the path Pair/Gun, but the scene renames the copy to
    // Placed. The reference has to follow the copied objects, as a search by that path in the
    // scene would find no Pair.
    DataDir data({{"templates/Pair.json", R"({"name": "Pair", "tag": "enemy",
                     "components": {"ProbeComponent": {"label": "pair", "buddy": "Pair/Gun", "spawnTemplate": "Pellet"}},
                     "children": [{"name": "Gun", "position": [0, 0, 1]}]})"},
                  {"templates/Pellet.json", R"({"name": "Pellet"})"},
                  {"scenes/S.json", R"({"objects": [{"template": "Pair", "name": "Placed", "position": [5, 0, 0],
                                        "components": {"ProbeComponent": {"speed": 9}}}]})"}});
    World w(data.options());
    w.loadSceneNow("S");
    auto* placed = w.find("Placed")->getComponent<ProbeComponent>();
    // The scene's component block is laid over the template's: speed comes from the scene, while
    // label, which the scene does not mention, keeps the template's value.
    EXPECT_FLOAT_EQ(placed->speed, 9);
    EXPECT_EQ(placed->label, "pair");
    ASSERT_TRUE(placed->buddy);
    EXPECT_EQ(&placed->buddy->transform().parent()->gameObject(), w.find("Placed")) << "points at its own copy";

    engine::Template* tpl = w.loadTemplate("Pair");
    engine::GameObject* a = w.instantiate(*tpl, {1, 0, 0}, engine::math::identity());
    engine::GameObject* b = w.instantiate(*tpl, {2, 0, 0}, engine::math::identity());
    auto* pa = a->getComponent<ProbeComponent>();
    auto* pb = b->getComponent<ProbeComponent>();
    // Two copies of one template must not share a Gun. The second copy stands at x = 2 and its Gun
    // is offset along z alone, so a Gun at x = 2 belongs to that copy.
    EXPECT_NE(pa->buddy.get(), pb->buddy.get());
    EXPECT_EQ(pa->buddy->transform().parent(), &a->transform());
    EXPECT_NEAR(pb->buddy->transform().position().x, 2, 1e-5);
    EXPECT_EQ(pa->spawnTemplate.get(), w.loadTemplate("Pellet"));
    EXPECT_EQ(a->tag, "enemy");
    const auto& live = w.objects();
    EXPECT_EQ(std::find(live.begin(), live.end(), &tpl->prototype()), live.end()) << "prototypes are not in the scene";
}

TEST(SceneLoader, PartsJoinTheSceneAndReferToEachOther) {
    // An include name is looked up under scenes/parts with .json added: "extra" is read from
    // scenes/parts/extra.json. The part's Extra refers to Core in the main file, so references
    // must be resolved after both files have given their objects.
    DataDir data({{"scenes/Big.json", R"({"objects": [{"name": "Core"}], "include": ["extra"]})"},
                  {"scenes/parts/extra.json", R"({"objects": [{"name": "Extra", "components": {"ProbeComponent": {"buddy": "Core"}}}]})"},
                  {"scenes/Broken.json", R"({"objects": [], "include": ["missing"]})"}});
    World w(data.options());
    w.loadSceneNow("Big");
    EXPECT_EQ(w.find("Extra")->getComponent<ProbeComponent>()->buddy.get(), w.find("Core"));
    EXPECT_NE(loadError(w, "Broken").find("scenes/parts/missing.json"), std::string::npos);
}

TEST(SceneLoader, RefusesValuesThatDoNotFitTheirField) {
    struct Case { const char* object; const char* expected; };
    // The numbers sit just past a limit. 1e39 and -3.5e38 fit a double but not a float, whose
    // largest value is about 3.4e38; 18446744073709551615 is the largest unsigned 64-bit number,
    // and 4294967296 is 2 to the power 32, one more than 32 bits can hold. Cast without a check,
    // such values could turn into ones that look valid.
    const Case cases[] = {
        {R"("position": [1e39, 0, 0])", "/objects/0/position (object 'Thing'): item 0 (1e+39) is beyond the range of a float"},
        {R"("scale": [1, -3.5e38, 1])", "/objects/0/scale (object 'Thing'): item 1"},
        {R"("components": {"ProbeComponent": {"speed": 1e39}})", "/objects/0/components/ProbeComponent/speed (object 'Thing'): number out of range"},
        {R"("components": {"TextMesh": {"anchor": 18446744073709551615}})",
         "/objects/0/components/TextMesh/anchor (object 'Thing'): number out of range"},
        {R"("components": {"TextMesh": {"anchor": 42}})", "/objects/0/components/TextMesh/anchor (object 'Thing'): 42 is no TextAnchor"},
        {R"("components": {"TextMesh": {"anchor": -1}})", "-1 is no TextAnchor (one of: UpperLeft = 0"},
        {R"("components": {"TextMesh": {"anchor": 1.5}})", "anchor (object 'Thing'): 1.5 is not a whole number: expected a TextAnchor (one of: UpperLeft = 0"},
        {R"("components": {"TextMesh": {"anchor": true}})", "anchor (object 'Thing'): expected a name or a whole number, got a boolean"},
        {R"("components": {"TextMesh": {"fontSize": 4294967296}})", "/components/TextMesh/fontSize (object 'Thing'): number out of range"},
        {R"("layer": 18446744073709551615)", "/objects/0/layer (object 'Thing'): number out of range"},
        {R"("name": 5)", "fixture.json: /objects/0/name: expected the object's name (a string), got an integer"},
        {R"("name": ["Thing"])", "/objects/0/name: expected the object's name (a string), got a list"},
    };
    for (const auto& c : cases) {
        World w;
        std::string scene = std::string(R"({"objects": [{"name": "Thing", )") + c.object + "}]}";
        // rfind from position 0 matches at the start alone, so this picks the cases that bring
        // their own "name". They replace the usual name, as the object would otherwise have that
        // key twice. Their expected messages carry no object name, since there is no usable one to
        // show.
        if (std::string(c.object).rfind(R"("name")", 0) == 0) scene = std::string(R"({"objects": [{)") + c.object + "}]}";
        try {
            w.loadSceneFromJson(Json::parse(scene), "fixture.json");
            ADD_FAILURE() << "accepted " << c.object;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// Every name in data that becomes a file stays inside the data folder; a file beside the data folder
// (here "outside.json", a valid scene, part and template) is never read.
TEST(SceneLoader, NamesInDataNeverLeaveTheDataFolder) {
    const char* outside = R"({"objects": [{"name": "Escaped"}]})";
    DataDir data({{"build.json", R"({"scenes": ["Good", "../outside"]})"},
                  {"scenes/Good.json", R"({"objects": [{"name": "A"}]})"},
                  {"scenes/Include.json", R"({"objects": [], "include": ["../../outside"]})"},
                  {"scenes/IncludeAbsolute.json", R"({"objects": [], "include": ["/tmp/outside"]})"},
                  {"scenes/Placed.json", R"({"objects": [{"name": "P", "template": "../outside"}]})"},
                  {"scenes/Field.json", R"({"objects": [{"name": "F", "components": {"ProbeComponent": {"spawnTemplate": "../outside"}}}]})"},
                  {"scenes/NextScene.json", R"({"objects": [{"name": "N", "components": {"ProbeComponent": {"nextScene": "../outside"}}}]})"},
                  {"scenes/NextMissing.json", R"({"objects": [{"name": "N", "components": {"ProbeComponent": {"nextScene": "Nowhere"}}}]})"},
                  {"scenes/NextGood.json", R"({"objects": [{"name": "N", "components": {"ProbeComponent": {"nextScene": "Good"}}}]})"},
                  {"outside.json", outside}});
    // The bad entry in build.json does not stop the World from being made; it is reported when
    // buildScenes() is called further down. That lets one World serve all the cases here.
    World w(data.options());
    struct Case { const char* scene; const char* expected; };
    const Case cases[] = {
        {"Include", "scenes/Include.json: /include/0: '../../outside' is not a valid scene part name"},
        {"IncludeAbsolute", "scenes/IncludeAbsolute.json: /include/0: '/tmp/outside' is not a valid scene part name: it starts at the root"},
        {"Placed", "scenes/Placed.json: /objects/0/template (object 'P'): '../outside' is not a valid template name"},
        {"Field", "scenes/Field.json: /objects/0/components/ProbeComponent/spawnTemplate (object 'F'): template '../outside' cannot be used: '../outside' is not a valid template name"},
        {"NextScene", "/objects/0/components/ProbeComponent/nextScene (object 'N'): '../outside' is not a valid scene name"},
        {"NextMissing", "/objects/0/components/ProbeComponent/nextScene (object 'N'): no scene named 'Nowhere'"},
        {"../outside", "cannot load the scene: '../outside' is not a valid scene name"},
    };
    // The second loadError call, after the <<, runs only when the check fails, so a passing case
    // loads its scene once.
    for (const Case& c : cases) EXPECT_NE(loadError(w, c.scene).find(c.expected), std::string::npos) << loadError(w, c.scene);
    // An outside file that had been read would have left an object of this name, even if an error
    // followed.
    EXPECT_EQ(w.findAny("Escaped"), nullptr);
    EXPECT_THROW(w.loadTemplate("../outside"), DataError);
    try {
        w.buildScenes();
        ADD_FAILURE() << "build.json naming a scene outside was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("build.json: /scenes/1: '../outside' is not a valid scene name"), std::string::npos) << e.what();
    }
    // The same World still loads a good scene after all the refusals, and the checked name is kept
    // in the field as written.
    EXPECT_EQ(loadError(w, "NextGood"), "");
    EXPECT_EQ(w.find("N")->getComponent<ProbeComponent>()->nextScene.name, "Good");
}

// Numbers beyond double range, deep nesting and NUL bytes in a data file stop the load naming the
// file, the line and the JSON path; in a template they name the template's own file too.
TEST(SceneLoader, TextThatBreaksTheReaderNamesTheFileLineAndPath) {
    // 5000 open brackets with their closing ones are well-formed JSON, so depth is the sole reason
    // to refuse them. The message gives 256 as the limit.
    std::string deep = std::string(5000, '[') + std::string(5000, ']');
    DataDir data({{"scenes/Huge.json", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, 1e400, 0]}\n]}"},
                  {"scenes/Deep.json", "{\"objects\": [{\"name\": \"A\", \"children\": " + deep + "}]}"},
                  {"scenes/Nul.json", std::string("{\"objects\": []}\0{\"objects\": [{\"name\": \"Hidden\"}]}", 49)},
                  {"scenes/UsesBad.json", R"({"objects": [{"name": "U", "components": {"ProbeComponent": {"spawnTemplate": "Bad"}}}]})"},
                  {"templates/Bad.json", "{\"name\": \"Bad\",\n \"scale\": [1, 1, 99999" + std::string(400, '9') + "]}"}});
    World w(data.options());
    EXPECT_NE(loadError(w, "Huge").find("scenes/Huge.json: line 2, column 33 (/objects/0/position/1): a number beyond the range of a double (1e400)"),
              std::string::npos) << loadError(w, "Huge");
    EXPECT_NE(loadError(w, "Deep").find("scenes/Deep.json: line 1, column "), std::string::npos) << loadError(w, "Deep");
    EXPECT_NE(loadError(w, "Deep").find("nested deeper than 256"), std::string::npos);
    EXPECT_NE(loadError(w, "Nul").find("scenes/Nul.json: line 1, column 16: a NUL byte"), std::string::npos) << loadError(w, "Nul");
    // The message must hold both places: the field in the scene that asked for the template and
    // the spot in the template's own file.
    std::string bad = loadError(w, "UsesBad");
    EXPECT_NE(bad.find("scenes/UsesBad.json: /objects/0/components/ProbeComponent/spawnTemplate (object 'U')"), std::string::npos) << bad;
    EXPECT_NE(bad.find("templates/Bad.json: line 2, column 18 (/scale/2): a number beyond the range of a double"), std::string::npos) << bad;
}

// A start builds its first scene on a thread while the window opens and wakes it afterwards. Built,
// the objects sleep (no step of theirs has run, no load is announced); woken, they run the same steps
// in the same order as a scene loaded in one go, and the mesh colliders' shapes made while building
// are the ones the colliders use.
TEST(SceneLoader, ASceneBuiltOnAThreadSleepsUntilWokenAndThenWakesAsALoadedOne) {
    DataDir data({{"templates/Pair.json", R"({"name": "Pair", "components": {"ProbeComponent": {"label": "pair"}},
                     "children": [{"name": "Gun", "components": {"ProbeComponent": {"label": "gun"}}}]})"},
                  {"scenes/S.json", R"({"objects": [
                      {"name": "First", "components": {"ProbeComponent": {"label": "first", "buddy": "Placed/Gun"}}},
                      {"template": "Pair", "name": "Placed"},
                      {"name": "Ground", "scale": [100, 1, 100], "components": {"MeshCollider": {"mesh": "cube"}}}]})"},
                  {"scenes/Broken.json", R"({"objects": [{"name": "X", "components": {"ProbeComponent": {"sped": 1}}}]})"}});
    // The reference run: the journal of a plain load is kept for comparison. Its World lives in an
    // inner scope, so it is gone before the second one is made.
    std::vector<std::string> loadedInOneGo;
    {
        World w(data.options());
        ProbeComponent::journal().clear();
        w.loadSceneNow("S");
        loadedInOneGo = ProbeComponent::journal();
    }
    ASSERT_FALSE(loadedInOneGo.empty());

    World w(data.options());
    std::vector<std::string> announced;
    w.hooks.sceneLoaded = [&announced](const std::string& scene) { announced.push_back(scene); };
    // Cleared after the first World has gone, so nothing it wrote, even while being destroyed,
    // counts for the second run.
    ProbeComponent::journal().clear();
    std::vector<engine::GameObject*> built;
    std::thread builder([&] { built = w.buildScene("S"); });
    // The join puts all the building before the checks; built and the World are used from both
    // threads without a lock here.
    builder.join();
    // Children count too: First, Placed, its Gun and Ground.
    EXPECT_EQ(built.size(), 4u);
    EXPECT_TRUE(ProbeComponent::journal().empty()) << "nothing wakes while built";
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(w.sceneName(), "S");

    w.wakeScene(built);
    EXPECT_EQ(ProbeComponent::journal(), loadedInOneGo);
    EXPECT_EQ(announced, (std::vector<std::string>{"S"}));
    EXPECT_EQ(w.find("First")->getComponent<ProbeComponent>()->buddy.get(), w.findPath("Placed/Gun"));
    w.step(1.0f / 60);
    engine::RaycastHit hit;
    // Ground is a cube of side 1 scaled to 100 by 1 by 100 around the origin, so a ray straight
    // down at x = 3, z = -4 meets its top at y = 0.5. A shape made without the scale would be
    // missed altogether at that spot.
    ASSERT_TRUE(w.physics().raycast(engine::Ray{{3, 10, -4}, {0, -1, 0}}, hit, 100)) << "the ground's prepared shape stands";
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4);

    std::string error;
    std::thread broken([&] {
        try {
            w.buildScene("Broken");
        } catch (const DataError& e) {
            error = e.what();
        }
    });
    broken.join();
    EXPECT_NE(error.find("scenes/Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find("sped"), std::string::npos) << error;
}

// A world whose own data is broken is refused as a whole and leaves no trace behind: the world that
// was current before it still is, and nothing points at the half-built one.
TEST(SceneLoader, AWorldRefusedAtConstructionLeavesTheCurrentWorldAsItWas) {
    struct Case { const char* file; const char* text; };
    const Case cases[] = {
        {"layers.json", "{\"layers\": 7}"},
        {"input.json", "[1, 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Made anew in each pass: the folder of the pass before is removed at the end of its
        // scope, before this one is written to the same path.
        DataDir dir(std::map<std::string, std::string>{{c.file, c.text}});
        // This may be null. The refusal is tried first with whatever was current and then with a
        // World of the test's own, so both a missing and a living predecessor must be restored.
        World* before = World::currentOrNull();
        EXPECT_THROW(World{dir.options()}, DataError);
        EXPECT_EQ(World::currentOrNull(), before);
        World outer;
        EXPECT_THROW(World{dir.options()}, DataError);
        EXPECT_EQ(World::currentOrNull(), &outer);
        EXPECT_EQ(&World::current(), &outer);
    }
}

}  // namespace

}  // namespace scene_loader_test
}  // namespace
