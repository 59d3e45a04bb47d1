// Writes the game's sound effects as 16-bit mono WAV files: gen_sounds <output-dir> -> <output-dir>/sounds/.
//
// Everything is synthesised from oscillators, filtered noise and envelopes, with a fixed-seed random
// source, so every build writes the same bytes. Each sound is normalised to a -3 dBFS peak. One-shot
// sounds fade in and out over a few milliseconds so they never click; the two loops (engine, gun)
// are built to wrap seamlessly instead: the engine from tones with a whole number of cycles per loop
// and circularly filtered noise, the gun from shots whose tails wrap around to the start.
//
// Sections: signal helpers · the sounds · writing files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<double>;

// ------------------------------------------------------------------------------------- signal helpers

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    double uniform() {  // [0, 1)
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    double noise() { return 2 * uniform() - 1; }  // white, [-1, 1)

private:
    uint64_t state_;
};

Buffer makeBuffer(double seconds) { return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0); }
double timeOf(size_t i) { return static_cast<double>(i) / kRate; }

// Second-order filter (the usual audio-cookbook biquads); cutoffs may change every sample.
class Biquad {
public:
    void lowpass(double f, double q) { set(f, q, Kind::Low); }
    void highpass(double f, double q) { set(f, q, Kind::High); }
    void bandpass(double f, double q) { set(f, q, Kind::Band); }
    double step(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    enum class Kind { Low, High, Band };
    void set(double f, double q, Kind kind) {
        f = std::clamp(f, 10.0, 0.45 * kRate);
        const double w = kTwoPi * f / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        switch (kind) {
            case Kind::Low:
                b0_ = (1 - c) / 2, b1_ = 1 - c, b2_ = (1 - c) / 2;
                break;
            case Kind::High:
                b0_ = (1 + c) / 2, b1_ = -(1 + c), b2_ = (1 + c) / 2;
                break;
            case Kind::Band:
                b0_ = alpha, b1_ = 0, b2_ = -alpha;
                break;
        }
        b0_ /= a0, b1_ /= a0, b2_ /= a0;
        a1_ = -2 * c / a0;
        a2_ = (1 - alpha) / a0;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Buffer whiteNoise(size_t n, Rng& rng) {
    Buffer b(n);
    for (double& s : b) s = rng.noise();
    return b;
}

// Filters a loop as if it had been playing forever: the first pass only settles the filter, so the
// output's end runs straight into its start.
Buffer filterLoop(const Buffer& in, Biquad f) {
    for (double s : in) f.step(s);
    Buffer out(in.size());
    for (size_t i = 0; i < in.size(); ++i) out[i] = f.step(in[i]);
    return out;
}

// Raised-cosine fades at the ends of a one-shot sound.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const size_t nIn = std::min(b.size(), static_cast<size_t>(inSeconds * kRate));
    const size_t nOut = std::min(b.size(), static_cast<size_t>(outSeconds * kRate));
    for (size_t i = 0; i < nIn; ++i)
        b[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(nIn));
    for (size_t i = 0; i < nOut; ++i)
        b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(nOut));
}

void normalise(Buffer& b, double peakDb) {
    double peak = 0;
    for (double s : b) peak = std::max(peak, std::abs(s));
    if (peak <= 0) return;
    const double gain = std::pow(10.0, peakDb / 20) / peak;
    for (double& s : b) s *= gain;
}

// A tone burst with an exponential decay, added into `out` from sample `at`.
void addDecayingTone(Buffer& out, size_t at, double freq, double amp, double tau, double seconds, double phase = 0) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n && at + i < out.size(); ++i) {
        const double t = timeOf(i);
        out[at + i] += amp * std::exp(-t / tau) * std::sin(kTwoPi * freq * t + phase);
    }
}

// ----------------------------------------------------------------------------------------- the sounds

// Jet engine: low rumble, turbine hum and whine, a little hiss; 2 s loop. Every tone completes a whole
// number of cycles in the loop (frequencies are multiples of 0.5 Hz), so the wrap is seamless.
Buffer engine() {
    Rng rng(0x6e67696e65ull);
    Buffer out = makeBuffer(2.0);
    const size_t n = out.size();
    Biquad rumbleFilter, hissFilter;
    rumbleFilter.lowpass(170, 0.8);
    hissFilter.bandpass(3200, 0.8);
    const Buffer rumble = filterLoop(filterLoop(whiteNoise(n, rng), rumbleFilter), rumbleFilter);
    const Buffer hiss = filterLoop(whiteNoise(n, rng), hissFilter);
    for (size_t i = 0; i < n; ++i) {
        const double t = timeOf(i);
        const double flutter = 1 + 0.06 * std::sin(kTwoPi * 4 * t) + 0.03 * std::sin(kTwoPi * 1.5 * t + 1.0);
        const double hum = 0.55 * std::sin(kTwoPi * 55 * t) + 0.30 * std::sin(kTwoPi * 110 * t + 0.4) +
                           0.15 * std::sin(kTwoPi * 165 * t + 1.3);
        const double wobble = 0.8 * std::sin(kTwoPi * 3 * t);  // slow waver of the turbine pitch
        const double whine = std::sin(kTwoPi * 1850 * t + wobble) + 0.35 * std::sin(kTwoPi * 3700 * t + 2 * wobble) +
                             0.5 * std::sin(kTwoPi * 925 * t + 0.5 * wobble);
        out[i] = flutter * (6.0 * rumble[i] + 0.25 * hum + 0.08 * whine + 0.12 * hiss[i]);
    }
    normalise(out, -3);
    return out;
}

// Machine gun: ten shots in 0.5 s; each shot's tail wraps to the start so the loop has no seam.
Buffer gun() {
    Rng rng(0x67756eull);
    const size_t period = 1102, shots = 10;
    Buffer out(period * shots, 0.0);
    const size_t n = out.size();
    for (size_t k = 0; k < shots; ++k) {
        const size_t start = k * period + static_cast<size_t>(rng.uniform() * 24);
        const double gain = 0.85 + 0.15 * rng.uniform(), pitch = 0.92 + 0.16 * rng.uniform();
        Biquad body, crackHp;
        body.bandpass(1100 * pitch, 1.1);
        crackHp.highpass(2500, 0.7);
        const size_t len = 1600;  // about 70 ms, longer than the period: the tail overlaps the next shot
        for (size_t i = 0; i < len; ++i) {
            const double t = timeOf(i);
            const double w = rng.noise();
            const double crack = crackHp.step(w) * std::exp(-t / 0.003);
            const double bodyNoise = body.step(w) * std::exp(-t / 0.014) * 3.0;
            // Thump falling from 165 Hz toward 55 Hz: the phase integral of 55 + 110 e^(-t / 12 ms).
            const double phase = kTwoPi * (55 * t + 110 * 0.012 * (1 - std::exp(-t / 0.012))) * pitch;
            const double thump = std::sin(phase) * std::exp(-t / 0.022);
            const double click = std::sin(kTwoPi * 2900 * t) * std::exp(-t / 0.0015);
            out[(start + i) % n] += gain * (0.9 * crack + bodyNoise + 0.9 * thump + 0.25 * click);
        }
    }
    for (double& s : out) s = std::tanh(1.6 * s);  // a little grit, as a real burst clips the air
    normalise(out, -3);
    return out;
}

// Missile launch: ignition pop, then a roaring whoosh that falls away as the missile leaves; 1.2 s.
Buffer missile() {
    Rng rng(0x6d697373ull);
    Buffer out = makeBuffer(1.2);
    Biquad roar, whoosh, pop;
    pop.lowpass(900, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double w = rng.noise();
        roar.lowpass(2600 * std::exp(-t / 0.5) + 450, 0.9);
        whoosh.bandpass(4200 * std::exp(-t / 0.35) + 700, 1.4);
        const double body = std::min(1.0, t / 0.04) * std::exp(-std::max(0.0, t - 0.25) / 0.35);
        const double swell = std::min(1.0, t / 0.12) * std::exp(-std::max(0.0, t - 0.12) / 0.3);
        const double ignition = pop.step(w) * std::exp(-t / 0.02) * 2.5;
        const double tone = std::sin(kTwoPi * (380 * t + 520 * 0.3 * (1 - std::exp(-t / 0.3)))) * 0.08 * body;
        out[i] = 1.6 * roar.step(w) * body + 2.2 * whoosh.step(w) * swell + ignition + tone;
    }
    fadeEdges(out, 0.002, 0.05);
    normalise(out, -3);
    return out;
}

// Explosion: sharp crack, a falling boom and a long rumble with crackle; 1.5 s.
Buffer explosion() {
    Rng rng(0x626f6f6dull);
    Buffer out = makeBuffer(1.5);
    Biquad rumble, rumble2, crackleHp;
    crackleHp.highpass(1800, 0.7);
    double crackle = 0, boomPhase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double w = rng.noise();
        const double crack = w * std::exp(-t / 0.008);
        boomPhase += kTwoPi * (34 + 60 * std::exp(-t / 0.15)) / kRate;
        const double boom = std::sin(boomPhase) * std::exp(-t / 0.35);
        const double cutoff = 120 + 900 * std::exp(-t / 0.25);
        rumble.lowpass(cutoff, 0.7);
        rumble2.lowpass(cutoff, 0.7);
        const double low = rumble2.step(rumble.step(w)) * std::min(1.0, t / 0.006) * std::exp(-t / 0.5) * 3.0;
        // Debris crackle: sparse pops, thinning out as the fire dies down.
        if (rng.uniform() < 0.004 * std::exp(-t / 0.4)) crackle += rng.noise() * 1.2;
        crackle *= 0.93;
        const double pops = crackleHp.step(crackle) * std::exp(-t / 0.6);
        out[i] = std::tanh(1.3 * (0.8 * crack + 1.1 * boom + low + 0.5 * pops));
    }
    fadeEdges(out, 0.001, 0.12);
    normalise(out, -3);
    return out;
}

// Targeting: four short beeps, one every 125 ms; 0.5 s.
Buffer target() {
    Buffer out = makeBuffer(0.5);
    for (int k = 0; k < 4; ++k) {
        const size_t start = static_cast<size_t>(k * 0.125 * kRate), len = static_cast<size_t>(0.07 * kRate);
        for (size_t i = 0; i < len && start + i < out.size(); ++i) {
            const double t = timeOf(i);
            const double env = std::min({1.0, t / 0.005, (0.07 - t) / 0.005});
            out[start + i] += env * (std::sin(kTwoPi * 1250 * t) + 0.25 * std::sin(kTwoPi * 3750 * t));
        }
    }
    fadeEdges(out, 0.002, 0.005);
    normalise(out, -3);
    return out;
}

// Lock: one steady high tone for 1.5 s (the game cuts it off when the lock is lost).
Buffer lock() {
    Buffer out = makeBuffer(1.5);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        out[i] = std::sin(kTwoPi * 1600 * t) + 0.2 * std::sin(kTwoPi * 3200 * t) + 0.1 * std::sin(kTwoPi * 4800 * t);
    }
    fadeEdges(out, 0.01, 0.02);
    normalise(out, -3);
    return out;
}

// Missile warning: a fast, urgent two-tone warble, 900 and 1200 Hz alternating every 80 ms with a
// short gap in each, 0.64 s so that it loops seamlessly while a missile homes on the jet.
Buffer warning() {
    Buffer out = makeBuffer(0.64);
    for (int k = 0; k < 8; ++k) {
        const double freq = k % 2 ? 1200 : 900;
        const size_t start = static_cast<size_t>(k * 0.08 * kRate), len = static_cast<size_t>(0.065 * kRate);
        for (size_t i = 0; i < len && start + i < out.size(); ++i) {
            const double t = timeOf(i);
            const double env = std::min({1.0, t / 0.004, (0.065 - t) / 0.004});
            out[start + i] += env * (std::sin(kTwoPi * freq * t) + 0.3 * std::sin(kTwoPi * freq * 2 * t));
        }
    }
    normalise(out, -3);
    return out;
}

// Pickup: bright two-note chime, a rising fourth (E6 then A6); 0.6 s.
Buffer pickup() {
    Buffer out = makeBuffer(0.6);
    auto note = [&](double at, double freq, double tau) {
        const size_t start = static_cast<size_t>(at * kRate);
        addDecayingTone(out, start, freq, 1.0, tau, 0.6);
        addDecayingTone(out, start, freq * 2, 0.35, tau * 0.7, 0.6, 0.3);
        addDecayingTone(out, start, freq * 3, 0.15, tau * 0.5, 0.6, 0.9);
        addDecayingTone(out, start, freq * 4.2, 0.08, tau * 0.3, 0.6, 1.7);  // a bell's off-key shimmer
    };
    note(0.0, 1318.5, 0.16);
    note(0.11, 1760.0, 0.22);
    fadeEdges(out, 0.002, 0.03);
    normalise(out, -3);
    return out;
}

// Missile pickup: the clack-clack of two rounds sliding into their rails, then the chime a fifth
// higher than the armour's (A6 then E7), so a pilot hears which one it was; 0.7 s.
Buffer pickupMissile() {
    Rng rng(0x72656c6f6164ull);
    Buffer out = makeBuffer(0.7);
    Biquad bp;
    bp.bandpass(2200, 1.4);
    auto clack = [&](double at) {
        const size_t start = static_cast<size_t>(at * kRate);
        for (size_t i = 0; i < static_cast<size_t>(0.05 * kRate) && start + i < out.size(); ++i)
            out[start + i] += 1.6 * bp.step(rng.noise()) * std::exp(-timeOf(i) / 0.006);
        addDecayingTone(out, start, 240, 0.7, 0.018, 0.08);   // the body of the rail
    };
    clack(0.0);
    clack(0.07);
    auto note = [&](double at, double freq, double tau) {
        const size_t start = static_cast<size_t>(at * kRate);
        addDecayingTone(out, start, freq, 0.8, tau, 0.55);
        addDecayingTone(out, start, freq * 2, 0.25, tau * 0.7, 0.55, 0.3);
        addDecayingTone(out, start, freq * 3.1, 0.08, tau * 0.4, 0.55, 1.1);
    };
    note(0.15, 1760.0, 0.14);
    note(0.25, 2637.0, 0.2);
    fadeEdges(out, 0.0005, 0.03);
    normalise(out, -3);
    return out;
}

// Menu click: a short tick; 80 ms.
Buffer click() {
    Rng rng(0x636c6963ull);
    Buffer out = makeBuffer(0.08);
    Biquad hp;
    hp.highpass(3000, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        out[i] = std::sin(kTwoPi * 1800 * t) * std::exp(-t / 0.006) +
                 0.3 * std::sin(kTwoPi * 420 * t) * std::exp(-t / 0.01) +
                 0.6 * hp.step(rng.noise()) * std::exp(-t / 0.0015);
    }
    fadeEdges(out, 0.0005, 0.01);
    normalise(out, -3);
    return out;
}

// Hit: short metallic clang of inharmonic partials over a dull thud; 0.2 s.
Buffer hit() {
    Rng rng(0x686974ull);
    Buffer out = makeBuffer(0.2);
    const double partials[][3] = {
        {620, 1.0, 0.06}, {1480, 0.7, 0.05}, {2310, 0.5, 0.04}, {3170, 0.35, 0.03}, {4430, 0.25, 0.02}};
    for (const auto& p : partials) addDecayingTone(out, 0, p[0], p[1], p[2], 0.2, p[0] * 0.001);
    addDecayingTone(out, 0, 180, 0.9, 0.02, 0.2);
    Biquad bp;
    bp.bandpass(3000, 0.9);
    for (size_t i = 0; i < out.size(); ++i) out[i] += 1.5 * bp.step(rng.noise()) * std::exp(-timeOf(i) / 0.004);
    fadeEdges(out, 0.0005, 0.02);
    normalise(out, -3);
    return out;
}

// -------------------------------------------------------------------------------------- writing files

void putLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

std::string wavBytes(const Buffer& b) {
    const uint32_t dataBytes = static_cast<uint32_t>(b.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);         // fmt chunk size
    putLe(out, 1, 2);          // PCM
    putLe(out, 1, 2);          // mono
    putLe(out, kRate, 4);      // sample rate
    putLe(out, kRate * 2, 4);  // byte rate
    putLe(out, 2, 2);          // block align
    putLe(out, 16, 2);         // bits per sample
    out += "data";
    putLe(out, dataBytes, 4);
    for (double s : b) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
        putLe(out, static_cast<uint32_t>(static_cast<int32_t>(v)), 2);
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return static_cast<bool>(f);
}

struct SoundDef {
    const char* name;
    std::function<Buffer()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds <output-dir>\n");
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_sounds: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    const std::vector<SoundDef> sounds = {{"engine", engine},       {"gun", gun},       {"missile", missile},
                                          {"explosion", explosion}, {"target", target}, {"lock", lock},
                                          {"pickup", pickup},       {"pickup_missile", pickupMissile},
                                          {"click", click},         {"hit", hit},       {"warning", warning}};
    double seconds = 0;
    for (const SoundDef& s : sounds) {
        const Buffer b = s.make();
        const std::filesystem::path path = dir / (std::string(s.name) + ".wav");
        if (!writeFile(path, wavBytes(b))) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.string().c_str());
            return 1;
        }
        seconds += static_cast<double>(b.size()) / kRate;
    }
    std::printf("gen_sounds: %zu sounds, %.1f s of audio in %s\n", sounds.size(), seconds, dir.string().c_str());
    return 0;
}
