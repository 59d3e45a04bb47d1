// A text that flashes on a cue: towards its colour and back, for canvas and 3D texts, answering only
// its own cue, and always ending on the colour the game wants.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/TextFlash.h"
#include "engine/ui/Ui.h"

namespace {
namespace text_flash_test {

using engine::Json;
using engine::TextFlash;
using engine::Vec4;
using engine::World;

namespace {

constexpr float kDt = 1.0f / 60;

// A canvas label "Count" (green) and a 3D readout "Readout" (gold) that flash white on "more" and
// "armour", and a label "Other" on a cue of its own.
const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": {"Canvas": {}}, "children": [
    {"name": "Count", "components": {"RectTransform": {}, "Text": {"text": "6", "color": [0, 1, 0, 1]},
                                     "TextFlash": {"cue": "more", "color": [1, 1, 1, 1], "duration": 0.6, "pulses": 2}}},
    {"name": "Other", "components": {"RectTransform": {}, "Text": {"text": "x", "color": [0, 0, 1, 1]},
                                     "TextFlash": {"cue": "other"}}}
  ]},
  {"name": "Readout", "components": {"TextMesh": {"text": "ARMOR", "color": [1, 0.8, 0.2, 1]},
                                     "TextFlash": {"cue": "armour", "color": [1, 1, 1, 1], "duration": 0.6, "pulses": 1}}}
]})";

struct FlashWorld {
    World world;
    FlashWorld() {
        world.loadSceneFromJson(Json::parse(kScene), "flash.json");
        world.step(kDt);
    }
    engine::Text& label(const char* name) { return *world.findAny(name)->getComponent<engine::Text>(); }
    engine::TextMesh& readout() { return *world.findAny("Readout")->getComponent<engine::TextMesh>(); }
    // The largest distance from `from` that the colour reaches over `seconds`, and the colour then.
    template <class Get>
    float run(float seconds, Get colour, const Vec4& from, Vec4& last) {
        float most = 0;
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            world.step(kDt);
            last = colour();
            most = std::max(most, glm::length(last - from));
        }
        return most;
    }
};

TEST(TextFlash, ACueFlashesItsTextsAndNoOthers) {
    FlashWorld w;
    EXPECT_EQ(TextFlash::raise(w.world, "more"), 1);
    Vec4 last;
    const float most = w.run(0.7f, [&] { return w.label("Count").color; }, Vec4(0, 1, 0, 1), last);
    EXPECT_GT(most, 1.3f) << "close to white at the height of a pulse (white is 1.41 from green)";
    EXPECT_EQ(last, Vec4(0, 1, 0, 1)) << "and back to its own colour exactly";
    EXPECT_EQ(w.label("Other").color, Vec4(0, 0, 1, 1)) << "another cue's label never moved";
    EXPECT_EQ(w.readout().color, Vec4(1, 0.8f, 0.2f, 1));

    EXPECT_EQ(TextFlash::raise(w.world, "armour"), 1);
    const float readoutMost = w.run(0.7f, [&] { return w.readout().color; }, Vec4(1, 0.8f, 0.2f, 1), last);
    EXPECT_GT(readoutMost, 0.7f) << "a 3D text flashes the same way";
    EXPECT_EQ(last, Vec4(1, 0.8f, 0.2f, 1));

    EXPECT_EQ(TextFlash::raise(w.world, "nobody"), 0);
    EXPECT_EQ(TextFlash::raise(w.world, ""), 0) << "an empty cue calls nobody, not every text without one";
    w.world.findAny("Count")->setActive(false);
    EXPECT_EQ(TextFlash::raise(w.world, "more"), 0) << "a hidden counter does not answer";
}

TEST(TextFlash, PulsesRiseAndFallTheirCount) {
    FlashWorld w;
    w.world.findAny("Count")->getComponent<TextFlash>()->Flash();
    // Two pulses over 0.6 s: red (0 in the base, 1 in the flash) peaks near 0.15 s and 0.45 s and
    // falls back to nothing near 0.3 s.
    std::vector<float> red;
    for (int i = 0; i < 36; ++i) {
        w.world.step(kDt);
        red.push_back(w.label("Count").color.x);
    }
    EXPECT_GT(red[8], 0.9f);
    EXPECT_LT(red[17], 0.1f);
    EXPECT_GT(red[26], 0.9f);
    EXPECT_NEAR(red.back(), 0, 1e-3f);
}

TEST(TextFlash, EndsOnTheColourTheGameSetMeanwhileAndWhenHidden) {
    FlashWorld w;
    TextFlash::raise(w.world, "more");
    for (int i = 0; i < 10; ++i) w.world.step(kDt);
    w.label("Count").color = {1, 0, 0, 1};   // the game turns it red mid-flash
    Vec4 last;
    w.run(0.6f, [&] { return w.label("Count").color; }, Vec4(1, 0, 0, 1), last);
    EXPECT_EQ(last, Vec4(1, 0, 0, 1));

    // A flash cut short by hiding its object leaves the text in its own colour.
    w.label("Count").color = {0, 1, 0, 1};
    TextFlash::raise(w.world, "more");
    for (int i = 0; i < 8; ++i) w.world.step(kDt);
    ASSERT_NE(w.label("Count").color, Vec4(0, 1, 0, 1));
    w.world.findAny("Count")->setActive(false);
    EXPECT_EQ(w.label("Count").color, Vec4(0, 1, 0, 1));
    EXPECT_EQ(w.world.findAny("Count")->getComponent<TextFlash>()->timeLeft, 0);

    // A second cue during a flash starts it over and still returns to the same colour.
    w.world.findAny("Count")->setActive(true);
    TextFlash::raise(w.world, "more");
    for (int i = 0; i < 20; ++i) w.world.step(kDt);
    TextFlash::raise(w.world, "more");
    w.run(0.7f, [&] { return w.label("Count").color; }, Vec4(0, 1, 0, 1), last);
    EXPECT_EQ(last, Vec4(0, 1, 0, 1));
}

}  // namespace

}  // namespace text_flash_test
}  // namespace
