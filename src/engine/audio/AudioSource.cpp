#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

KESTRAVA_REGISTER(AudioSource,
    custom(reg.property("isPlaying", [](AudioSource& s) { return Node::of(Json(s.isPlaying())); }, nullptr, false);
           reg.property("time", [](AudioSource& s) { return Node::of(Json(s.time())); }, nullptr, false)))

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      playOnAwake(other.playOnAwake),
      loop(other.loop),
      volume(other.volume),
      pitch(other.pitch) {}

AudioSource::~AudioSource() {
    if (system_) system_->remove(*this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on '" + gameObject().name + "': cannot play a disabled audio source");
        return;
    }
    if (!clip) {
        if (!warnedNoClip_) log::warning("AudioSource on '" + gameObject().name + "' has no clip to play");
        warnedNoClip_ = true;
        return;
    }
    AudioSystem& audio = world().audio();
    audio.add(*this);
    bool wasPlaying = isPlaying();
    if (playing_ && paused_) {
        paused_ = false;
    } else {
        playing_ = true;
        paused_ = false;
        position_ = 0;
        playCount_ += 1;
    }
    audio.changed(*this);
    if (!wasPlaying) audio.started(*this);
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (system_) system_->changed(*this);
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    if (system_) system_->changed(*this);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    position_ = 0;
    if (system_) system_->changed(*this);
}

void AudioSource::onEnable() {
    world().audio().add(*this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (system_) system_->remove(*this);
}

}  // namespace engine
