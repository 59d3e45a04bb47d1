// OpenAL Soft mirroring the engine's source state.
//
// Sections: device · voices · global pause · inspection
#include "engine/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
// OpenAL Soft's extensions give the tests a loopback device; the browser's OpenAL (over Web Audio) has none.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define KESTRAVA_HAS_AL_LOOPBACK 1
#endif

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

// ---------------------------------------------------------------- device

std::unique_ptr<OpenAlBackend> OpenAlBackend::create(std::string& error, bool loopback) {
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    if (loopback) {
#ifndef KESTRAVA_HAS_AL_LOOPBACK
        error = "OpenAL: this build's OpenAL has no loopback device";
        return nullptr;
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL: the ALC_SOFT_loopback extension is missing";
            return nullptr;
        }
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !render) {
            error = "OpenAL: the loopback functions cannot be found";
            return nullptr;
        }
        device = open(nullptr);
        if (!device) {
            error = "OpenAL: the loopback device cannot be opened";
            return nullptr;
        }
        if (!supported(device, kLoopbackRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            alcCloseDevice(device);
            error = "OpenAL: the loopback device cannot mix 16-bit stereo";
            return nullptr;
        }
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                      ALC_FREQUENCY, kLoopbackRate, 0};
        b->renderSamples_ = reinterpret_cast<void*>(render);
#endif
    } else {
        device = alcOpenDevice(nullptr);
        if (!device) {
            error = "OpenAL: no audio device can be opened";
            return nullptr;
        }
    }
    ALCcontext* context = alcCreateContext(device, attributes.empty() ? nullptr : attributes.data());
    if (!context) {
        error = "OpenAL: no context on the audio device (error " + std::to_string(alcGetError(device)) + ")";
        alcCloseDevice(device);
        return nullptr;
    }
    b->device_ = device;
    b->context_ = context;
    b->makeCurrent();
    alListenerf(AL_GAIN, 1.0f);
    alListener3f(AL_POSITION, 0, 0, 0);
    return b;
}

OpenAlBackend::~OpenAlBackend() {
    makeCurrent();
    for (auto& [source, voice] : voices_) {
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
        voice.owner->backendHandle = 0;
    }
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.buffer);
    for (unsigned buffer : retired_) alDeleteBuffers(1, &buffer);
    if (alcGetCurrentContext() == ctx(context_)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx(context_));
    alcCloseDevice(dev(device_));
}

// Several worlds (tests) may each hold a backend; AL calls go to the current context.
void OpenAlBackend::makeCurrent() const {
    if (alcGetCurrentContext() != ctx(context_)) alcMakeContextCurrent(ctx(context_));
}

unsigned OpenAlBackend::bufferFor(const AudioClip& clip) {
    Buffer& b = buffers_[&clip];
    if (b.buffer && b.data == clip.samples.data() && b.count == clip.samples.size()) return b.buffer;
    // A buffer still attached somewhere cannot be refilled: retire it and make a new one.
    if (b.buffer) retired_.push_back(b.buffer);
    alGetError();
    alGenBuffers(1, &b.buffer);
    b.data = clip.samples.data();
    b.count = clip.samples.size();
    if (!clip.samples.empty() && clip.sampleRate > 0) {
        alBufferData(b.buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    }
    if (alGetError() != AL_NO_ERROR) log::warning("OpenAL: sound '" + clip.name + "' cannot be loaded into a buffer");
    return b.buffer;
}

// ---------------------------------------------------------------- voices

void OpenAlBackend::sync(AudioSource& s) {
    auto it = voices_.find(&s);
    if (it == voices_.end()) {
        if (!s.playing_) return;   // a voice only for sources that have played
        makeCurrent();
        alGetError();
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR || id == 0) {
            if (!warnedNoVoice_) log::warning("OpenAL: no more voices; some sounds stay silent");
            warnedNoVoice_ = true;
            return;
        }
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0);
        Voice v;
        v.source = id;
        v.owner = &s;
        v.playCount = s.playCount_ - 1;   // so the current play starts below
        it = voices_.emplace(&s, v).first;
        s.backendHandle = id;
    }
    makeCurrent();
    Voice& v = it->second;
    ALuint id = v.source;

    const AudioClip* clip = s.clip.get();
    auto known = clip ? buffers_.find(clip) : buffers_.end();
    bool stale = known != buffers_.end() && (known->second.data != clip->samples.data() || known->second.count != clip->samples.size());
    if (clip != v.clip || stale) {
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, clip ? static_cast<ALint>(bufferFor(*clip)) : 0);
        v.clip = clip;
        v.playCount = s.playCount_ - 1;   // a new clip starts again
    }
    float pitch = std::max(0.0f, s.pitch);
    float gain = std::clamp(s.volume, 0.0f, 1.0f);
    if (pitch != v.pitch) alSourcef(id, AL_PITCH, v.pitch = pitch);
    if (gain != v.gain) alSourcef(id, AL_GAIN, v.gain = gain);
    if (int(s.loop) != v.looping) alSourcei(id, AL_LOOPING, (v.looping = s.loop) ? AL_TRUE : AL_FALSE);

    ALint state = AL_INITIAL;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    bool run = s.playing_ && !s.paused_ && !globalPaused_;
    if (!s.playing_) {
        if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(id);
        v.playCount = s.playCount_;
        return;
    }
    if (v.playCount != s.playCount_) {
        // A play from the beginning (or a source that was already playing when this backend came in).
        v.playCount = s.playCount_;
        alSourceRewind(id);
        if (s.position_ > 0) alSourcef(id, AL_SEC_OFFSET, s.position_);
        if (run) alSourcePlay(id);
        return;
    }
    // Paused voices resume where they were; a voice that already ran out is left alone.
    if (run && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(id);
    else if (!run && state == AL_PLAYING) alSourcePause(id);
}

void OpenAlBackend::release(AudioSource& s) {
    auto it = voices_.find(&s);
    if (it == voices_.end()) return;
    makeCurrent();
    ALuint id = it->second.source;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    alDeleteSources(1, &id);
    voices_.erase(it);
    s.backendHandle = 0;
}

// ---------------------------------------------------------------- global pause

void OpenAlBackend::setGlobalPause(bool paused) {
    globalPaused_ = paused;
    std::vector<AudioSource*> owners;
    owners.reserve(voices_.size());
    for (auto& [source, voice] : voices_) owners.push_back(voice.owner);
    for (AudioSource* s : owners) sync(*s);
}

// ---------------------------------------------------------------- inspection

std::vector<std::int16_t> OpenAlBackend::renderLoopback(int frames) {
    if (!renderSamples_ || frames <= 0) return {};
    makeCurrent();
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
#ifdef KESTRAVA_HAS_AL_LOOPBACK
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(dev(device_), out.data(), frames);
#endif
    return out;
}

const OpenAlBackend::Voice* OpenAlBackend::voiceOf(const AudioSource& s) const {
    auto it = voices_.find(&s);
    return it == voices_.end() ? nullptr : &it->second;
}

int OpenAlBackend::sourceState(const AudioSource& s) const {
    const Voice* v = voiceOf(s);
    if (!v) return 0;
    makeCurrent();
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state;
}

float OpenAlBackend::sourcePitch(const AudioSource& s) const {
    const Voice* v = voiceOf(s);
    if (!v) return 0;
    makeCurrent();
    ALfloat pitch = 0;
    alGetSourcef(v->source, AL_PITCH, &pitch);
    return pitch;
}

float OpenAlBackend::sourceGain(const AudioSource& s) const {
    const Voice* v = voiceOf(s);
    if (!v) return 0;
    makeCurrent();
    ALfloat gain = 0;
    alGetSourcef(v->source, AL_GAIN, &gain);
    return gain;
}

bool OpenAlBackend::sourceLooping(const AudioSource& s) const {
    const Voice* v = voiceOf(s);
    if (!v) return false;
    makeCurrent();
    ALint looping = 0;
    alGetSourcei(v->source, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

}  // namespace engine
