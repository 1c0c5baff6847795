#pragma once
// AudioSource: plays one clip on its engine's audio device (none installed: it stays silent) (loop, volume 0..1, mute, pitch, play
// on awake; Play, Stop, Pause, UnPause). The sound system's pooled players each carry one.
// Disabling the source or deactivating its object stops it.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
  ENGINE_COMPONENT(AudioSource)

 public:
  AudioSource() = default;
  // A copy has the same settings and plays nothing.
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  // A new clip stops the one playing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  bool Loop() const { return settings_.loop; }
  void SetLoop(bool loop);
  float Volume() const { return settings_.volume; }
  void SetVolume(float volume);  // clamped to 0..1
  bool Mute() const { return settings_.mute; }
  void SetMute(bool mute);
  float Pitch() const { return settings_.pitch; }
  void SetPitch(float pitch);  // negative counts as 0
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from its beginning (also when paused or already playing).
  void Play();
  void Stop();
  // Pause keeps the position; UnPause continues from it. Both do nothing when not playing.
  void Pause();
  void UnPause();
  // Sounding now: false while paused, after Stop and once a one-shot clip has ended.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Seconds into the clip.
  float Time() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct AudioSourceFields;  // template registration
  bool VoiceActive() const;
  AudioDevice* Output() const;  // the device of this source's engine, or nullptr
  void Apply();                 // the settings to the playing voice
  std::shared_ptr<AudioClip> clip_;
  VoiceSettings settings_;
  bool playOnAwake_ = true;
  bool paused_ = false;
  VoiceId voice_ = 0;
};

}  // namespace engine
