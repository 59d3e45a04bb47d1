/*
 * Runs tables of input and expected result through Device's parsers, orientation request and
 * mobile check, then feeds FrameClock made-up clock readings. The parsers return a bool and write
 * through a reference, so both are looked at, and names that Device gives out are parsed again to
 * show the two directions agree. Rows that need a Device build a new one; FrameClock alone carries
 * state from one step to the next.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FrameClock.h"

namespace {
namespace device_test {

using engine::Device;
using engine::RuntimePlatform;
using engine::ScreenOrientation;

namespace {

TEST(Device, ParsesScreenSizes) {
    struct Case { const char* text; bool ok; int w, h; };
    const Case cases[] = {
        {"1280x720", true, 1280, 720}, {"720X1280", true, 720, 1280}, {"1x1", true, 1, 1},
        {"16384x16384", true, 16384, 16384},
        {"", false, 0, 0}, {"1280", false, 0, 0}, {"1280x", false, 0, 0}, {"x720", false, 0, 0},
        {"0x720", false, 0, 0}, {"-1280x720", false, 0, 0}, {"1280x720x3", false, 0, 0},
        {"1280 x 720", false, 0, 0}, {"16385x720", false, 0, 0}, {"99999999999x720", false, 0, 0},
        {"12a0x720", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Accepted sizes run from 1 to 16384, so -7 can only survive if the parser wrote nothing.
        int w = -7, h = -7;
        EXPECT_EQ(Device::parseScreenSize(c.text, w, h), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        } else {
            EXPECT_EQ(w, -7) << "a bad size leaves the outputs alone: " << c.text;
        }
    }
}

TEST(Device, ParsesOrientationsAndNamesThemBack) {
    struct Case { const char* text; bool ok; ScreenOrientation o; };
    const Case cases[] = {
        {"portrait", true, ScreenOrientation::Portrait},
        {"PortraitUpsideDown", true, ScreenOrientation::PortraitUpsideDown},
        {"landscapeleft", true, ScreenOrientation::LandscapeLeft},
        {"LANDSCAPERIGHT", true, ScreenOrientation::LandscapeRight},
        {"autorotation", true, ScreenOrientation::AutoRotation},
        {"unknown", false, ScreenOrientation::Unknown},
        {"landscape", false, ScreenOrientation::Unknown},
        {"", false, ScreenOrientation::Unknown},
    };
    for (const Case& c : cases) {
        ScreenOrientation o = ScreenOrientation::Unknown;
        EXPECT_EQ(Device::parseOrientation(c.text, o), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(o, c.o) << c.text;
        // Compared by value, not by text: parsing ignores case, so the name given back need not
        // have the letters of the input.
        ScreenOrientation back = ScreenOrientation::Unknown;
        EXPECT_TRUE(Device::parseOrientation(Device::orientationName(o), back));
        EXPECT_EQ(back, o);
    }
}

TEST(Device, OrientationRequestTurnsOnlyAPhone) {
    struct Case { RuntimePlatform platform; ScreenOrientation request, after; };
    const Case cases[] = {
        {RuntimePlatform::LinuxPlayer, ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft},
        {RuntimePlatform::WindowsPlayer, ScreenOrientation::LandscapeRight, ScreenOrientation::LandscapeLeft},
        {RuntimePlatform::Android, ScreenOrientation::Portrait, ScreenOrientation::Portrait},
        {RuntimePlatform::IPhonePlayer, ScreenOrientation::LandscapeRight, ScreenOrientation::LandscapeRight},
        {RuntimePlatform::Android, ScreenOrientation::AutoRotation, ScreenOrientation::LandscapeLeft},
    };
    for (const Case& c : cases) {
        // A new Device per row, because the LandscapeLeft expected of the desktop rows is the
        // orientation it starts with, not an answer to the request.
        Device d;
        d.platform = c.platform;
        d.requestOrientation(c.request);
        EXPECT_EQ(d.requestedOrientation, c.request) << Device::platformName(c.platform);
        EXPECT_EQ(d.orientation, c.after) << Device::platformName(c.platform);
    }
}

TEST(Device, PlatformNamesRoundTripAndMobileKindsAreKnown) {
    const std::vector<std::pair<const char*, bool>> names = {
        {"linux", false}, {"windows", false}, {"osx", false}, {"webgl", false}, {"editor", false},
        {"android", true}, {"ios", true}, {"wp8", true}, {"blackberry", true}, {"tizen", true},
    };
    for (const auto& [name, mobile] : names) {
        Device d;
        // ASSERT, since after a failed parse the checks below would look at the default platform.
        ASSERT_TRUE(Device::parsePlatform(name, d.platform)) << name;
        EXPECT_STREQ(Device::platformName(d.platform), name);
        EXPECT_EQ(d.isMobilePlatform(), mobile) << name;
    }
    // Unlike orientations, platform names are matched with their case: "Android" is refused and p
    // keeps its value.
    RuntimePlatform p = RuntimePlatform::Editor;
    EXPECT_FALSE(Device::parsePlatform("Android", p));
    EXPECT_EQ(p, RuntimePlatform::Editor);
}

TEST(FrameClock, GivesRealTimeAndClampsLongFrames) {
    // Readings of a steady clock, and the deltas the game gets from them with a 0.1 s ceiling.
    const std::vector<double> now = {100.0, 100.016, 100.050, 100.9, 100.9, 100.85, 101.0};
    // The first tick has no earlier reading and gives 1/60. From 100.050 to 100.9 is 0.85 s, cut
    // to 0.1. The last reading is 0.15 s after 100.85 and 0.1 s after 100.9, so either way it
    // gives 0.1.
    const std::vector<float> expected = {1.0f / 60, 0.016f, 0.034f, 0.1f, 0.0f, 0.0f, 0.1f};   // a clock that steps back gives 0
    // The clock's lambda holds this by reference, so the loop must advance this very variable for
    // the readings to move on.
    std::size_t i = 0;
    engine::FrameClock clock([&] { return now[i]; });
    for (; i < now.size(); ++i)
        EXPECT_NEAR(clock.tick(0.1f), expected[i], 1e-5) << "tick " << i;
}

}  // namespace

}  // namespace device_test
}  // namespace
