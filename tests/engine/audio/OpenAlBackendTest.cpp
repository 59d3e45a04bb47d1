// The OpenAL backend through OpenAL Soft's loopback device: no sound card needed.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cstdlib>

#include "AudioTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"

namespace {
namespace open_al_backend_test {

using audiotest::addSource;
using audiotest::addTone;
using engine::AudioListener;
using engine::AudioSource;
using engine::OpenAlBackend;
using engine::World;

namespace {

class OpenAlLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto backend = OpenAlBackend::create(error, true);
        if (!backend) GTEST_SKIP() << error;
        al = backend.get();
        w.audio().setBackend(std::move(backend));
        tone = addTone(w, "tone", 1.0f);
    }
    // Loudest sample of the next 20 ms of mixed output.
    int peak() {
        auto samples = al->renderLoopback(al->loopbackRate() / 50);
        int loudest = 0;
        for (std::int16_t v : samples) loudest = std::max(loudest, std::abs(int(v)));
        return loudest;
    }
    World w;
    OpenAlBackend* al = nullptr;
    engine::AudioClip* tone = nullptr;
};

TEST_F(OpenAlLoopback, PlayPauseAndStopReachTheVoice) {
    AudioSource* s = addSource(w, "Engine", tone);
    EXPECT_EQ(al->sourceState(*s), 0) << "no voice before the first play";
    EXPECT_LT(peak(), 50) << "silent (dither aside)";
    s->pitch = 0.6f;
    s->volume = 0.5f;
    s->loop = true;
    s->play();
    EXPECT_EQ(al->sourceState(*s), AL_PLAYING);
    EXPECT_FLOAT_EQ(al->sourcePitch(*s), 0.6f);
    EXPECT_FLOAT_EQ(al->sourceGain(*s), 0.5f);
    EXPECT_TRUE(al->sourceLooping(*s));
    EXPECT_GT(peak(), 1000) << "the tone is heard";

    s->pause();
    EXPECT_EQ(al->sourceState(*s), AL_PAUSED);
    peak();   // the mixer fades a stopped voice out over a few samples
    EXPECT_LT(peak(), 50) << "silent (dither aside)";
    s->play();
    EXPECT_EQ(al->sourceState(*s), AL_PLAYING) << "play resumes a held source";
    s->stop();
    EXPECT_EQ(al->sourceState(*s), AL_STOPPED);
}

TEST_F(OpenAlLoopback, SettingsChangedByGameCodeReachTheVoiceByTheFrameEnd) {
    AudioSource* s = addSource(w, "Engine", tone);
    s->play();
    s->pitch = 1.4f;
    s->volume = 2.0f;
    w.step(1.0f / 60);
    EXPECT_FLOAT_EQ(al->sourcePitch(*s), 1.4f);
    EXPECT_FLOAT_EQ(al->sourceGain(*s), 1.0f) << "volume is 0..1";
}

TEST_F(OpenAlLoopback, GlobalPauseHoldsEveryVoice) {
    AudioSource* a = addSource(w, "A", tone);
    AudioSource* b = addSource(w, "B", tone);
    a->play();
    b->play();
    AudioListener::setPause(true);
    EXPECT_EQ(al->sourceState(*a), AL_PAUSED);
    EXPECT_EQ(al->sourceState(*b), AL_PAUSED);
    peak();
    EXPECT_LT(peak(), 50) << "silent (dither aside)";
    w.step(1.0f / 60);
    EXPECT_EQ(al->sourceState(*a), AL_PAUSED) << "the frame's sync keeps them held";

    AudioSource* late = addSource(w, "Late", tone);
    late->play();
    EXPECT_NE(al->sourceState(*late), AL_PLAYING) << "a sound started during the pause waits for it to end";

    b->pause();
    AudioListener::setPause(false);
    EXPECT_EQ(al->sourceState(*a), AL_PLAYING);
    EXPECT_EQ(al->sourceState(*b), AL_PAUSED) << "a source paused by itself stays paused";
    EXPECT_EQ(al->sourceState(*late), AL_PLAYING);
    EXPECT_GT(peak(), 1000);
}

TEST_F(OpenAlLoopback, EndedAndDestroyedSourcesGiveUpTheirVoices) {
    engine::AudioClip* blip = addTone(w, "blip", 0.05f);
    AudioSource* s = addSource(w, "Blip", blip);
    s->play();
    for (int i = 0; i < 5; ++i) w.step(1.0f / 60);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(al->sourceState(*s), AL_STOPPED);
    s->play();
    EXPECT_EQ(al->sourceState(*s), AL_PLAYING) << "a finished voice plays again";
    EXPECT_EQ(al->voiceCount(), 1u);
    w.destroy(&s->gameObject());
    w.step(1.0f / 60);
    EXPECT_EQ(al->voiceCount(), 0u);
}

TEST_F(OpenAlLoopback, SourcesPlayingWhenTheBackendArrivesCarryOn) {
    w.audio().setBackend(nullptr);
    AudioSource* s = addSource(w, "Early", tone);
    s->play();
    std::string error;
    auto backend = OpenAlBackend::create(error, true);
    ASSERT_NE(backend, nullptr) << error;
    al = backend.get();
    w.audio().setBackend(std::move(backend));
    EXPECT_EQ(al->sourceState(*s), AL_PLAYING);
    EXPECT_GT(peak(), 1000);
}

}  // namespace

}  // namespace open_al_backend_test
}  // namespace
