// Layers: the names and matrix of data/layers.json, bad layer files, layer masks in scene data.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "PhysicsTestComponents.h"
#include "engine/core/Json.h"

namespace {
namespace layer_test {

namespace {

std::string writeTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
    std::ofstream(path) << text;
    return path;
}

TEST(PhysicsLayers, NamesComeFromTheDataFile) {
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    EXPECT_EQ(p.layerIndex("Default"), 0);
    EXPECT_EQ(p.layerIndex("Ignore Raycast"), engine::layers::kIgnoreRaycast);
    EXPECT_EQ(p.layerIndex("Player"), 8);
    EXPECT_EQ(p.layerIndex("HUD"), 15);
    EXPECT_EQ(p.layerName(10), "PlayerProjectile");
    EXPECT_EQ(p.layerIndex("NoSuchLayer"), -1);
    EXPECT_EQ(p.layerIndex(""), -1);   // unused slots have no name
    EXPECT_EQ(p.layerName(3), "Cockpit");
    EXPECT_EQ(p.layerName(6), "Instruments");
    EXPECT_EQ(p.layerName(40), "");
}

struct MeetCase {
    const char* a;
    const char* b;
    bool meet;
};

class GameLayerMatrix : public ::testing::TestWithParam<MeetCase> {};

TEST_P(GameLayerMatrix, SaysWhichLayersMeet) {
    const MeetCase& c = GetParam();
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    int a = c.a[0] == '#' ? std::atoi(c.a + 1) : p.layerIndex(c.a);
    int b = p.layerIndex(c.b);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(p.layersMeet(a, b), c.meet);
    EXPECT_EQ(p.layersMeet(b, a), c.meet);
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameLayerMatrix,
    ::testing::Values(MeetCase{"PlayerProjectile", "PlayerProjectile", false}, MeetCase{"EnemyProjectile", "EnemyProjectile", false},
                      MeetCase{"PlayerProjectile", "EnemyProjectile", false}, MeetCase{"PlayerProjectile", "Player", false},
                      MeetCase{"PlayerProjectile", "Enemy", true}, MeetCase{"PlayerProjectile", "Scenery", true},
                      MeetCase{"EnemyProjectile", "Player", true}, MeetCase{"EnemyProjectile", "Enemy", false},
                      MeetCase{"Player", "Enemy", true}, MeetCase{"Player", "Scenery", true}, MeetCase{"Player", "Pickup", true},
                      MeetCase{"Sensor", "Enemy", true}, MeetCase{"Sensor", "Scenery", true}, MeetCase{"Sensor", "Player", true},
                      MeetCase{"Scenery", "Scenery", false}, MeetCase{"HUD", "Default", false}, MeetCase{"HUD", "HUD", false},
                      MeetCase{"#31", "HUD", false}, MeetCase{"UI", "Player", false}, MeetCase{"Default", "Default", true},
                      // The player's range volume answers enemies only: never the terrain it flies over.
                      MeetCase{"Range", "Enemy", true}, MeetCase{"Range", "Scenery", false}, MeetCase{"Range", "Player", false},
                      MeetCase{"Range", "Sensor", false}, MeetCase{"Range", "Range", false}, MeetCase{"Range", "Default", false},
                      MeetCase{"Range", "PlayerProjectile", false}, MeetCase{"Range", "EnemyProjectile", false},
                      MeetCase{"Range", "Pickup", false},
                      // Enemies never touch each other; their scenery monitors answer scenery alone.
                      MeetCase{"Enemy", "Enemy", false}, MeetCase{"SceneryMonitor", "Scenery", true},
                      MeetCase{"SceneryMonitor", "Enemy", false}, MeetCase{"SceneryMonitor", "Player", false},
                      MeetCase{"SceneryMonitor", "SceneryMonitor", false}, MeetCase{"SceneryMonitor", "Sensor", false},
                      MeetCase{"SceneryMonitor", "EnemyProjectile", false}),
    [](const ::testing::TestParamInfo<MeetCase>& i) {
        std::string n = std::string(i.param.a) + "_" + i.param.b;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(PhysicsLayers, MatrixCanChangeAtRunTime) {
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    p.setLayersMeet(8, 9, false);
    EXPECT_FALSE(p.layersMeet(9, 8));
    p.setLayersMeet(9, 8, true);
    EXPECT_TRUE(p.layersMeet(8, 9));
    EXPECT_FALSE(p.layersMeet(-1, 0));
    EXPECT_FALSE(p.layersMeet(0, 32));
}

struct BadFile {
    const char* label;
    const char* text;
    const char* mentions;   // the entry the message must name
};

class BadLayerFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadLayerFiles, AreRefusedNamingFileAndEntryAndChangeNothing) {
    const BadFile& c = GetParam();
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    std::string path = writeTemp(std::string("layers_") + c.label + ".json", c.text);
    std::string error;
    EXPECT_FALSE(p.loadLayers(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(p.layerIndex("Player"), 8);
    EXPECT_FALSE(p.layersMeet(10, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLayerFiles,
    ::testing::Values(
        BadFile{"unknownInIgnore", R"({"layers": ["Default", "Bullet"], "ignore": [["Bullet", "Bulet"]]})", "/ignore/0/1: unknown layer 'Bulet'"},
        BadFile{"notAPair", R"({"layers": ["A"], "ignore": [["A"]]})", "/ignore/0"},
        BadFile{"nameTwice", R"({"layers": ["A", "B", "A"]})", "/layers/2"},
        BadFile{"nameNotText", R"({"layers": ["A", 7]})", "/layers/1"},
        BadFile{"tooMany", R"({"layers": [")" "a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"m\",\"n\",\"o\",\"p\","
                "\"q\",\"r\",\"s\",\"t\",\"u\",\"v\",\"w\",\"x\",\"y\",\"z\",\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\"]}", "/layers"},
        BadFile{"unknownKey", R"({"layers": [], "ignores": []})", "/ignores"},
        BadFile{"unknownInMeet", R"({"layers": ["Default", "Bullet"], "meet": [["Bulet", "Bullet"]]})", "/meet/0/0: unknown layer 'Bulet'"},
        BadFile{"meetNotAList", R"({"layers": ["A"], "meet": {"A": "A"}})", "/meet"},
        BadFile{"notJson", "{\"layers\": [\n  \"A\",\n}", "line 3"},
        BadFile{"notAnObject", "[1, 2]", "expected"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.label); });

TEST(PhysicsLayers, MissingFileIsReported) {
    engine::World world;
    std::string error;
    EXPECT_FALSE(world.physics().loadLayers("/nonexistent/layers.json", error));
    EXPECT_NE(error.find("/nonexistent/layers.json"), std::string::npos) << error;
}

TEST(PhysicsLayers, AGoodFileReplacesNamesAndMatrix) {
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    std::string path = writeTemp("layers_good.json", R"({"layers": ["Default", "", "Ship", "Ghost"], "ignore": [["Ghost", "*"]]})");
    std::string error;
    ASSERT_TRUE(p.loadLayers(path, error)) << error;
    EXPECT_EQ(p.layerIndex("Ship"), 2);
    EXPECT_EQ(p.layerIndex("Player"), -1);
    EXPECT_FALSE(p.layersMeet(3, 0));
    EXPECT_FALSE(p.layersMeet(3, 3));
    EXPECT_FALSE(p.layersMeet(20, 3));
    EXPECT_TRUE(p.layersMeet(2, 0));
    EXPECT_TRUE(p.layersMeet(10, 10));
}

TEST(PhysicsLayers, MeetPutsBackPairsThatIgnoreTookOut) {
    engine::World world;
    engine::PhysicsWorld& p = world.physics();
    // Written in this order on purpose: "meet" applies after "ignore" wherever it stands in the file.
    std::string path = writeTemp("layers_meet.json",
                                 R"({"meet": [["Probe", "Ship"], ["Probe", "Probe"]], "layers": ["Default", "Ship", "Rock", "Probe"],)"
                                 R"( "ignore": [["Probe", "*"], ["Ship", "Ship"]]})");
    std::string error;
    ASSERT_TRUE(p.loadLayers(path, error)) << error;
    EXPECT_TRUE(p.layersMeet(3, 1));
    EXPECT_TRUE(p.layersMeet(1, 3));
    EXPECT_TRUE(p.layersMeet(3, 3));
    EXPECT_FALSE(p.layersMeet(3, 0));
    EXPECT_FALSE(p.layersMeet(3, 2));
    EXPECT_FALSE(p.layersMeet(2, 3));
    EXPECT_FALSE(p.layersMeet(1, 1)) << "meet puts back only the pairs it names";
    EXPECT_TRUE(p.layersMeet(1, 2));
}

struct MaskCase {
    const char* label;
    const char* json;
    int expect;          // when no error
    const char* error;   // text the load error must contain, or nullptr
};

class LayerMaskField : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LayerMaskField, ReadsANumberOrLayerNames) {
    const MaskCase& c = GetParam();
    engine::World world;
    engine::Json scene = engine::Json::parse(std::string(R"({"name": "Masks", "objects": [{"name": "Holder", "components": {"PhysicsMaskHolder": {"mask": )") +
                                             c.json + "}}}]}");
    if (c.error) {
        try {
            world.loadSceneFromJson(scene, "masks.json");
            FAIL() << "loaded";
        } catch (const engine::DataError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
            EXPECT_NE(what.find("masks.json"), std::string::npos) << what;
        }
        return;
    }
    world.loadSceneFromJson(scene, "masks.json");
    auto* holder = world.find("Holder")->getComponent<PhysicsMaskHolder>();
    EXPECT_EQ(holder->mask.value, c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LayerMaskField,
    ::testing::Values(MaskCase{"number", "4097", 4097, nullptr}, MaskCase{"everything", "-1", -1, nullptr},
                      MaskCase{"names", R"(["Default", "Scenery"])", 1 | (1 << 12), nullptr},
                      MaskCase{"noNames", "[]", 0, nullptr},
                      MaskCase{"unknownName", R"(["Default", "Terrain"])", 0, "unknown layer 'Terrain'"},
                      MaskCase{"notText", "[3]", 0, "layer name"},
                      MaskCase{"wrongType", R"("Default")", 0, "layer mask"}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.label); });

}  // namespace

}  // namespace layer_test
}  // namespace
