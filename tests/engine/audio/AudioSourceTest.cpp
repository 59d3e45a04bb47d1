#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {
namespace audio_source_test {

using audiotest::addSource;
using audiotest::addTone;
using engine::AudioListener;
using engine::AudioSource;
using engine::World;

namespace {

// Steps of a source's life and what it reads after each one.
struct Step {
    const char* what;
    float frameSeconds;   // a world step of this length after the action (0: none)
    bool playing;
    float time;
};

void runSteps(World& w, AudioSource* s, const std::vector<std::pair<std::function<void()>, Step>>& steps) {
    for (const auto& [action, expect] : steps) {
        SCOPED_TRACE(expect.what);
        action();
        if (expect.frameSeconds > 0) w.step(expect.frameSeconds);
        EXPECT_EQ(s->isPlaying(), expect.playing);
        EXPECT_NEAR(s->time(), expect.time, 1e-4);
    }
}

TEST(AudioSource, PlayPauseResumeStopAndRestart) {
    World w;
    AudioSource* s = addSource(w, "Gun", addTone(w, "tone", 1.0f));
    auto none = [] {};
    runSteps(w, s, {
        {none, {"a new source is silent", 0.1f, false, 0}},
        {[&] { s->play(); }, {"play advances with real time", 0.1f, true, 0.1f}},
        {none, {"one more frame", 0.1f, true, 0.2f}},
        {[&] { s->pause(); }, {"pause holds the position", 0.1f, false, 0.2f}},
        {[&] { s->pause(); }, {"pausing twice changes nothing", 0.1f, false, 0.2f}},
        {[&] { s->unPause(); }, {"unPause goes on from there", 0.1f, true, 0.3f}},
        {[&] { s->pause(); s->play(); }, {"play on a paused source resumes", 0.1f, true, 0.4f}},
        {[&] { s->play(); }, {"play while playing restarts", 0.1f, true, 0.1f}},
        {[&] { s->stop(); }, {"stop rewinds", 0.1f, false, 0}},
        {[&] { s->unPause(); }, {"unPause does not start a stopped source", 0.1f, false, 0}},
        {[&] { s->play(); }, {"play after stop starts from the beginning", 0.25f, true, 0.25f}},
    });
}

TEST(AudioSource, ClipEndStopsOrWrapsAndPitchScalesPlayback) {
    struct Case { const char* name; bool loop; float pitch; int frames; bool playing; float time; };
    const Case cases[] = {
        {"pitch 1 inside the clip", false, 1.0f, 9, true, 0.9f},
        {"pitch 0.6 is slower", false, 0.6f, 10, true, 0.6f},
        {"pitch 2 is faster", false, 2.0f, 4, true, 0.8f},
        {"a one-shot ends at the clip's end", false, 1.0f, 11, false, 0},
        {"pitch 2 reaches the end sooner", false, 2.0f, 6, false, 0},
        {"a loop wraps", true, 1.0f, 13, true, 0.3f},
        {"a fast loop wraps too", true, 2.0f, 7, true, 0.4f},
        {"pitch 0 stands still", false, 0.0f, 5, true, 0},
        {"negative pitch counts as 0", false, -1.0f, 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        AudioSource* s = addSource(w, "S", addTone(w, "tone", 1.0f, 1000));
        s->loop = c.loop;
        s->pitch = c.pitch;
        s->play();
        for (int i = 0; i < c.frames; ++i) w.step(0.1f);
        EXPECT_EQ(s->isPlaying(), c.playing);
        EXPECT_NEAR(s->time(), c.time, 1e-3);
    }
}

TEST(AudioSource, GlobalPauseFreezesEverySourceButKeepsThemPlaying) {
    World w;
    engine::AudioClip* tone = addTone(w, "tone", 1.0f);
    AudioSource* a = addSource(w, "A", tone);
    AudioSource* b = addSource(w, "B", tone);
    a->play();
    b->play();
    w.step(0.1f);
    AudioListener::setPause(true);
    EXPECT_TRUE(AudioListener::pause());
    for (int i = 0; i < 5; ++i) w.step(0.1f);
    EXPECT_TRUE(a->isPlaying()) << "held, not stopped: game code must not restart it";
    EXPECT_NEAR(a->time(), 0.1f, 1e-4);
    EXPECT_NEAR(b->time(), 0.1f, 1e-4);
    AudioListener::setPause(false);
    w.step(0.1f);
    EXPECT_NEAR(a->time(), 0.2f, 1e-4) << "continues where it stopped";
    EXPECT_NEAR(b->time(), 0.2f, 1e-4);
}

TEST(AudioSource, RunsOnRealTimeWhenTheGameClockStops) {
    World w;
    AudioSource* s = addSource(w, "S", addTone(w, "tone", 1.0f));
    s->play();
    w.time().timeScale = 0;
    w.step(0.1f);
    w.step(0.1f);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
}

TEST(AudioSource, DisablingStopsAndDisabledSourcesCannotPlay) {
    World w;
    AudioSource* s = addSource(w, "S", addTone(w, "tone", 1.0f));
    std::vector<std::string> warnings;
    int listener = engine::log::addListener([&](engine::log::Level level, const std::string& text) {
        if (level == engine::log::Level::Warning) warnings.push_back(text);
    });
    engine::log::setEcho(false);
    s->play();
    w.step(0.1f);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
    s->play();
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot play a disabled audio source"), std::string::npos);

    s->setEnabled(true);
    s->play();
    s->gameObject().setActive(false);
    EXPECT_FALSE(s->isPlaying()) << "deactivating the object stops it too";
    s->play();
    EXPECT_FALSE(s->isPlaying());

    AudioSource* silent = addSource(w, "Silent", nullptr);
    silent->play();
    silent->play();
    EXPECT_FALSE(silent->isPlaying());
    EXPECT_EQ(warnings.size(), 3u) << "one warning for the inactive object, one (only) for the missing clip";
    engine::log::removeListener(listener);
    engine::log::setEcho(true);
}

TEST(AudioSource, SoundStartedFiresWhenASourceBeginsPlaying) {
    World w;
    std::vector<std::string> started;
    w.hooks.soundStarted = [&](AudioSource& s) { started.push_back(s.gameObject().name); };
    AudioSource* s = addSource(w, "Gun", addTone(w, "tone", 0.3f));
    s->play();
    s->play();                  // a restart while playing is no new start
    s->pause();
    s->unPause();               // neither is resuming
    s->pause();
    s->play();                  // but playing a held source is
    for (int i = 0; i < 4; ++i) w.step(0.1f);
    ASSERT_FALSE(s->isPlaying());
    s->play();                  // and so is playing one that ran out
    EXPECT_EQ(started, (std::vector<std::string>{"Gun", "Gun", "Gun"}));
}

TEST(AudioSource, ACopyOfASoundTemplatePlaysWhenCreated) {
    auto root = std::filesystem::temp_directory_path() / ("kestrava-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "templates" / "BoomSound.json")
        << R"({"name": "BoomSound", "components": {"AudioSource": {"clip": "explosion", "playOnAwake": true}}})";
    {
        engine::WorldOptions options;
        options.dataDir = root.string();
        World w(options);
        std::vector<std::string> started;
        w.hooks.soundStarted = [&](AudioSource& s) { started.push_back(s.clip.name); };
        engine::Template* tpl = w.loadTemplate("BoomSound");
        EXPECT_TRUE(started.empty()) << "the template itself never plays";
        engine::GameObject* copy = w.instantiate(*tpl, {0, 0, 0}, engine::math::identity());
        auto* s = copy->getComponent<AudioSource>();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(started, (std::vector<std::string>{"explosion"}));
        w.step(0.5f);
        EXPECT_NEAR(s->time(), 0.5f, 1e-4);
        EXPECT_EQ(w.audio().sources().size(), 1u);
        w.destroy(copy);
        w.step(0.1f);
        EXPECT_TRUE(w.audio().sources().empty()) << "a destroyed source leaves the audio system";

        // A source whose object is deactivated and activated again plays once more.
        engine::GameObject* again = w.instantiate(*tpl, {0, 0, 0}, engine::math::identity());
        again->setActive(false);
        again->setActive(true);
        EXPECT_EQ(started.size(), 3u);
    }
    std::filesystem::remove_all(root);
}

}  // namespace

}  // namespace audio_source_test
}  // namespace
