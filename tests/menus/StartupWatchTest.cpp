// The start-up values as the trace and the input scripts name them.
#include <gtest/gtest.h>

#include <string>

#include "app/Watch.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "input/InputController.h"
#include "progress/ScoreController.h"

namespace {
namespace startup_watch_test {

using engine::Json;
using engine::World;

namespace {

// Parses the path afresh for each read. A failed parse is reported with EXPECT because ASSERT
// cannot be used in a function that returns a value.
Json readPath(World& w, const std::string& text) {
    kestrava::WatchPath path;
    std::string error;
    EXPECT_TRUE(kestrava::WatchPath::parse(text, path, error)) << text << ": " << error;
    return path.read(w);
}

TEST(StartupWatch, BuildValuesSharedInstancesAndTheVersionLabelReadByName) {
    World w;
    w.loadSceneNow("MainMenu");
    w.step(1.0f / 60);
    struct Case { const char* path; Json value; };
    // Two forms of path appear here: Type::field for a static value, and *.Component.field for a
    // component on an object of whatever name. A named object takes the place of the star further
    // down.
    const Case cases[] = {
        {"PlatformConfig::applicationVersion", "2.34"},
        {"PlatformConfig::platformName", "Google_Play Free"},
        {"*.LabelVersion.labelVersion.text", "V2.34"},
        {"*.DeviceBackButton.action", "exit"},
        {"*.DeviceBackButton.blocked", false},
        {"InputController::Instance", nullptr},
        {"ScoreController::instance", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(readPath(w, c.path), c.value) << c.path;

    // No input controller existed a moment ago, as the null above shows. This static call brings
    // one into being, on an object named after it.
    InputController::SetMainAxis(engine::Vec2(0.5f, 0));
    w.createObject("Score")->addComponent<ScoreController>()->setXP(15);
    EXPECT_EQ(readPath(w, "InputController::Instance"), "InputController");
    EXPECT_EQ(readPath(w, "InputController.InputController.mainAxis"), Json::array({0.5, 0.0}));
    // An instance reads as the name of the object that carries it, here "Score", and not as its
    // type.
    EXPECT_EQ(readPath(w, "ScoreController::instance"), "Score");
    EXPECT_EQ(readPath(w, "Score.ScoreController.xpCount"), 15);
}

TEST(StartupWatch, BuildValuesCannotBeWritten) {
    World w;
    kestrava::WatchPath path;
    std::string error;
    ASSERT_TRUE(kestrava::WatchPath::parse("PlatformConfig::applicationVersion", path, error)) << error;
    // A refusal is reported through the return value and the error text, which must name the
    // field, and the value stays as it was.
    EXPECT_FALSE(path.write(w, Json("9.99"), error));
    EXPECT_NE(error.find("applicationVersion"), std::string::npos) << error;
    EXPECT_EQ(path.read(w), "2.34");
}

}  // namespace

}  // namespace startup_watch_test
}  // namespace
