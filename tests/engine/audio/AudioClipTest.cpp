#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace {
namespace audio_clip_test {

using audiotest::makeWav;
using audiotest::WavFormat;
using engine::AudioClip;

namespace {

TEST(AudioClip, ReadsMonoAndStereoPcmAtAnyRate) {
    struct Case { const char* name; WavFormat format; int channels; int rate; float length; };
    WavFormat stereo;
    stereo.channels = 2;
    stereo.rate = 8000;
    stereo.samples = {1, -1, 2, -2, 3, -3, 4, -4};
    WavFormat padded;
    padded.extraChunkFirst = true;
    padded.rate = 44100;
    const Case cases[] = {
        {"mono", WavFormat{}, 1, 22050, 6.0f / 22050},
        {"stereo", stereo, 2, 8000, 4.0f / 8000},
        {"odd chunk before the format", padded, 1, 44100, 6.0f / 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClip clip;
        std::string error;
        ASSERT_TRUE(AudioClip::parseWav(makeWav(c.format), "t.wav", clip, error)) << error;
        EXPECT_EQ(clip.channels, c.channels);
        EXPECT_EQ(clip.sampleRate, c.rate);
        EXPECT_EQ(clip.samples, c.format.samples) << "samples are little-endian and signed";
        EXPECT_FLOAT_EQ(clip.length(), c.length);
    }
}

TEST(AudioClip, RejectsFilesItCannotPlayNamingTheFile) {
    struct Case { const char* name; WavFormat format; std::vector<std::uint8_t> bytes; const char* message; };
    auto with = [](auto change) { WavFormat s; change(s); return s; };
    const Case cases[] = {
        {"empty", {}, {'R', 'I', 'F'}, "not a RIFF/WAVE file"},
        {"not RIFF", {}, {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE file"},
        {"float samples", with([](WavFormat& s) { s.format = 3; }), {}, "is not PCM"},
        {"8-bit", with([](WavFormat& s) { s.bits = 8; }), {}, "8-bit samples"},
        {"three channels", with([](WavFormat& s) { s.channels = 3; s.samples = {1, 2, 3}; }), {}, "3 channels"},
        {"data cut short", with([](WavFormat& s) { s.cutBytes = 4; }), {}, "the data chunk is cut short: it says 12 bytes, the file holds 8"},
        {"data size past the end", with([](WavFormat& s) { s.dataSizeAdjust = 100; }), {}, "the data chunk is cut short"},
        {"half a frame", with([](WavFormat& s) { s.channels = 2; s.samples = {1, 2, 3}; }), {}, "ends inside a sample frame"},
        {"format cut short", with([](WavFormat& s) { s.cutBytes = 30; }), {}, "the format chunk is cut short"},
        {"data before format", with([](WavFormat& s) { s.dataBeforeFormat = true; }), {}, "before the format chunk"},
        {"no data", with([](WavFormat& s) { s.cutBytes = 20; }), {}, "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioClip clip;
        std::string error;
        auto bytes = c.bytes.empty() ? makeWav(c.format) : c.bytes;
        EXPECT_FALSE(AudioClip::parseWav(bytes, "sounds/bad.wav", clip, error));
        EXPECT_EQ(error.rfind("sounds/bad.wav: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(AudioClip, LoadsTheGeneratedSoundsByName) {
    engine::World w;
    std::string error;
    AudioClip* gun = w.assets().get<AudioClip>("gun", &error);
    ASSERT_NE(gun, nullptr) << error;
    EXPECT_EQ(gun->name, "gun");
    EXPECT_EQ(gun->sampleRate, 22050);
    EXPECT_EQ(gun->channels, 1);
    EXPECT_EQ(gun->samples.size(), 10u * 1102) << "ten shots of 1102 samples";
    for (const char* name : {"engine", "missile", "explosion", "target", "lock", "pickup", "pickup_missile", "click", "hit", "warning"}) {
        SCOPED_TRACE(name);
        AudioClip* clip = w.assets().get<AudioClip>(name, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_GT(clip->length(), 0.05f);
    }
    EXPECT_EQ(w.assets().get<AudioClip>("gun"), gun) << "loaded once";

    EXPECT_EQ(w.assets().get<AudioClip>("kazoo", &error), nullptr);
    EXPECT_NE(error.find("no sound named 'kazoo'"), std::string::npos) << error;
    EXPECT_NE(error.find("sounds/kazoo.wav"), std::string::npos) << error;
    EXPECT_EQ(w.assets().get<AudioClip>("../sounds/gun", &error), nullptr);
    EXPECT_NE(error.find("is not a valid sound name"), std::string::npos) << error;
}

}  // namespace

}  // namespace audio_clip_test
}  // namespace
