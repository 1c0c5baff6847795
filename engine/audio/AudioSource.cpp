/*
 * Drives one voice on the engine's audio device and keeps its id in voice_, where 0 means no
 * voice. Play() takes an id from the device, and the other calls pass that id back while it is
 * non-zero and a device exists. Setters store the value first and then push all settings to a
 * current voice, so changes made in silence take effect at the next Play(). The device, not this
 * class, knows when a clip has ended, so voice_ can still hold the id of a finished voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace engine {

// voice_ and paused_ keep their defaults: with a shared id, destroying the copy would stop the
// original's sound.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip_(o.clip_), settings_(o.settings_), playOnAwake_(o.playOnAwake_) {}

AudioSource::~AudioSource() {
  if (voice_ != 0)
    if (AudioDevice* device = Output()) device->Stop(voice_);
}

AudioDevice* AudioSource::Output() const {
  Audio* audio = GetEngine().SoundIfMade();
  return audio ? audio->Output() : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again returns before Stop(), so playback goes on undisturbed.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  settings_.loop = loop;
  Apply();
}

void AudioSource::SetVolume(float volume) {
  settings_.volume = std::clamp(volume, 0.0f, 1.0f);
  Apply();
}

void AudioSource::SetMute(bool mute) {
  settings_.mute = mute;
  Apply();
}

void AudioSource::SetPitch(float pitch) {
  settings_.pitch = std::max(pitch, 0.0f);
  Apply();
}

void AudioSource::Apply() {
  if (AudioDevice* device = voice_ ? Output() : nullptr) device->Apply(voice_, settings_);
}

void AudioSource::Play() {
  // Must come before voice_ is overwritten, or the old voice could no longer be stopped from here.
  Stop();
  AudioDevice* device = Output();
  if (clip_ && device) voice_ = device->Play(clip_, settings_);
}

void AudioSource::Stop() {
  if (AudioDevice* device = voice_ ? Output() : nullptr) device->Stop(voice_);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::Pause() {
  // VoiceActive() is true only with a device, so Output() below is not null.
  if (paused_ || !VoiceActive()) return;
  paused_ = true;
  Output()->SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioDevice* device = voice_ ? Output() : nullptr) device->SetPaused(voice_, false);
}

bool AudioSource::VoiceActive() const {
  AudioDevice* device = voice_ ? Output() : nullptr;
  return device && device->IsActive(voice_);
}

bool AudioSource::IsPlaying() const { return !paused_ && VoiceActive(); }

bool AudioSource::IsPaused() const { return paused_ && VoiceActive(); }

float AudioSource::Time() const {
  AudioDevice* device = voice_ ? Output() : nullptr;
  return device ? device->Position(voice_) : 0.0f;
}

void AudioSource::OnEnable() {
  // Runs at every enabling, so a source that is disabled and enabled again starts its clip from
  // the beginning.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

struct AudioSourceFields {
  static constexpr auto kClip = &AudioSource::clip_;
};

ENGINE_REGISTER_COMPONENT(AudioSource, t) {
  t.Asset("clip", AudioSourceFields::kClip);
  t.Property("loop", &AudioSource::Loop, &AudioSource::SetLoop);
  t.Property("volume", &AudioSource::Volume, &AudioSource::SetVolume);
  t.Property("mute", &AudioSource::Mute, &AudioSource::SetMute);
  t.Property("pitch", &AudioSource::Pitch, &AudioSource::SetPitch);
  t.Property("playOnAwake", &AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake);
}

}  // namespace engine
