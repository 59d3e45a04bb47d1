// WAV reading and the sound loader (assets/sounds/NAME.wav).
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Assets.h"
#include "engine/core/DataName.h"

namespace engine {
namespace {

std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
bool tagIs(const std::uint8_t* p, const char* tag) { return std::equal(p, p + 4, reinterpret_cast<const std::uint8_t*>(tag)); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

[[maybe_unused]] const bool kLoaderRegistered = [] {
    Assets::registerLoader<AudioClip>([](Assets& assets, const std::string& name, std::string& error) -> std::unique_ptr<AudioClip> {
        if (!checkDataName(name, NameForm::Plain, "sound", error)) return nullptr;   // sounds/NAME.wav
        std::string label = "sounds/" + name + ".wav";
        std::filesystem::path path = std::filesystem::path(assets.assetDir()) / label;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "no sound named '" + name + "' (" + path.string() + " cannot be read)";
            return nullptr;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto clip = std::make_unique<AudioClip>();
        if (!AudioClip::parseWav(bytes, path.string(), *clip, error)) return nullptr;
        clip->name = name;
        return clip;
    });
    return true;
}();

}  // namespace

bool AudioClip::parseWav(const std::vector<std::uint8_t>& bytes, const std::string& label, AudioClip& out, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = label + ": " + why;
        return false;
    };
    if (bytes.size() < 12 || !tagIs(bytes.data(), "RIFF") || !tagIs(bytes.data() + 8, "WAVE"))
        return fail("not a RIFF/WAVE file");

    bool haveFormat = false;
    int channels = 0, rate = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::uint32_t size = u32(chunk + 4);
        std::size_t body = at + 8;
        std::size_t available = bytes.size() - body;
        if (tagIs(chunk, "fmt ")) {
            if (size < 16 || available < 16) return fail("the format chunk is cut short");
            std::uint16_t format = u16(chunk + 8);
            channels = u16(chunk + 10);
            rate = static_cast<int>(u32(chunk + 12));
            std::uint16_t blockAlign = u16(chunk + 20);
            std::uint16_t bits = u16(chunk + 22);
            if (format == kFormatExtensible && size >= 40 && available >= 40) format = u16(chunk + 32);
            if (format != kFormatPcm) return fail("format " + std::to_string(format) + " is not PCM (only 16-bit PCM is read)");
            if (bits != 16) return fail(std::to_string(bits) + "-bit samples (only 16-bit PCM is read)");
            if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (only mono or stereo)");
            if (rate <= 0) return fail("sample rate 0");
            if (blockAlign != channels * 2) return fail("block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) + " 16-bit channels");
            haveFormat = true;
        } else if (tagIs(chunk, "data")) {
            if (!haveFormat) return fail("the data chunk comes before the format chunk");
            if (size > available)
                return fail("the data chunk is cut short: it says " + std::to_string(size) + " bytes, the file holds " + std::to_string(available));
            std::size_t frameBytes = std::size_t(channels) * 2;
            if (size % frameBytes != 0) return fail("the data chunk ends inside a sample frame");
            out.sampleRate = rate;
            out.channels = channels;
            out.samples.resize(size / 2);
            for (std::size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<std::int16_t>(u16(bytes.data() + body + i * 2));
            out.backendHandle = 0;
            return true;
        }
        // Chunks are padded to an even length.
        std::size_t next = body + std::size_t(size) + (size & 1);
        if (next <= at) break;
        at = next;
    }
    return fail(haveFormat ? "no data chunk" : "no format chunk");
}

}  // namespace engine
