/*
 * Holds a clip and its playback settings and turns them into at most one voice on the current
 * audio device. Settings live here and are pushed to the voice when there is one, so they also
 * hold for the next Play. The voice id may outlive the voice itself, so whether it is still active
 * is asked of the device.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/audio/Audio.h"

namespace engine {

// voice_ and paused_ keep their defaults, so a copy cannot stop or pause the original's voice.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip_(o.clip_), settings_(o.settings_), playOnAwake_(o.playOnAwake_) {}

AudioSource::~AudioSource() {
  // The device may already be gone at the end of the program.
  if (voice_ != 0)
    if (AudioDevice* device = Audio::Current()) device->Stop(voice_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again does not interrupt playback.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  settings_.loop = loop;
  if (voice_) Audio::Device().Apply(voice_, settings_);
}

void AudioSource::SetVolume(float volume) {
  settings_.volume = std::clamp(volume, 0.0f, 1.0f);
  if (voice_) Audio::Device().Apply(voice_, settings_);
}

void AudioSource::SetMute(bool mute) {
  settings_.mute = mute;
  if (voice_) Audio::Device().Apply(voice_, settings_);
}

void AudioSource::SetPitch(float pitch) {
  settings_.pitch = std::max(pitch, 0.0f);
  if (voice_) Audio::Device().Apply(voice_, settings_);
}

void AudioSource::Play() {
  Stop();
  // The device returns 0 when it cannot play the clip, which leaves the source simply stopped.
  if (clip_) voice_ = Audio::Device().Play(clip_, settings_);
}

void AudioSource::Stop() {
  if (voice_) Audio::Device().Stop(voice_);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::Pause() {
  // Checking the voice first keeps paused_ from being set on a source whose clip has already
  // ended.
  if (paused_ || !VoiceActive()) return;
  paused_ = true;
  Audio::Device().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  Audio::Device().SetPaused(voice_, false);
}

bool AudioSource::VoiceActive() const { return voice_ != 0 && Audio::Device().IsActive(voice_); }

bool AudioSource::IsPlaying() const { return !paused_ && VoiceActive(); }

bool AudioSource::IsPaused() const { return paused_ && VoiceActive(); }

float AudioSource::Time() const { return voice_ ? Audio::Device().Position(voice_) : 0.0f; }

void AudioSource::OnEnable() {
  // Runs on each enable, so a source that is disabled and enabled again starts its clip from the
  // beginning.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// The friend declaration lets this struct name the private clip_ field for the registration below,
// which binds the field itself rather than SetClip.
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
