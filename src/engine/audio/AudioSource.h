// A sound player on an object. Its state (playing, paused, position) is kept by the engine, the same
// with or without a sound device; the device only mirrors it. Sound templates are objects whose
// source has playOnAwake set: creating a copy plays it.
//
// play() starts a stopped or finished clip from its beginning, resumes a paused one where it was held,
// and restarts one that is already playing. Disabling the source (or its object) stops it.
// The global pause (AudioListener::setPause) holds every source where it is without changing its
// state: isPlaying() stays true, so game code that starts a sound "if it is not playing" does not
// restart sounds that are only held.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);   // a copy starts stopped and unknown to the device

    AssetRef<AudioClip> clip;
    bool playOnAwake = false;        // plays whenever it is enabled (a template copy plays when created)
    bool loop = false;
    float volume = 1;                // 0..1
    float pitch = 1;                 // playback speed: clip seconds per real second; below 0 counts as 0

    void play();
    void pause();
    void unPause();
    void stop();
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return position_; }     // seconds into the clip

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~AudioSource() override;

    // Engine bookkeeping (AudioSystem and its backends).
    bool registered() const { return system_ != nullptr; }
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0;             // seconds into the clip
    std::uint32_t playCount_ = 0;    // bumped by every play() that starts the clip from its beginning
    std::uintptr_t backendHandle = 0;
    AudioSystem* system_ = nullptr;
    bool warnedNoClip_ = false;
};

KESTRAVA_COMPONENT(AudioSource, fields(clip, playOnAwake, loop, volume, pitch),
    methods(play, pause, unPause, stop))   // and isPlaying, time (AudioSource.cpp)

}  // namespace engine
