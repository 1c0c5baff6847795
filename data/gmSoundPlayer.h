#pragma once
// gmSoundPlayer: one pooled sound player (a scene object with an audio source). Fades its source
// in and out along a cubic curve, chains a next clip after a fade-out, and reports the end of
// its sound through a callback. Owned and driven by gmSoundSystem.
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"

namespace reef {

enum class SoundType : int { None = 0, BGM = 1, Sound = 2 };

class gmSoundPlayer : public engine::Behaviour {
  ENGINE_COMPONENT(gmSoundPlayer)
 public:
  enum class PlayerStatus { Playing = 0, FadingOut = 1, FadingIn = 2 };

  void Awake() override;
  void Update() override;  // the player step: volume change, fade in, fade out

  void Play(std::shared_ptr<engine::AudioClip> a, float vol, float fadeOutSeconds, float fadeInSeconds,
            std::function<void()> callBack);
  void Stop(float fadeOutSeconds);
  void SetVolume(float vol, float duration = 0);
  void Mute(bool mute);
  void SetPitch(float pitch);
  void Pause();
  void UnPause();
  // True while paused; otherwise whether the source is playing.
  bool IsPlaying() const;

  // Eased value at time t of a change from b by c over d seconds, slow at both ends.
  static float CubicInOut(float t, float b, float c, float d);

  PlayerStatus status = PlayerStatus::Playing;
  std::shared_ptr<engine::AudioClip> nextclip;
  engine::AudioSource* audioSource = nullptr;
  bool isPause = false;
  float fadeOut = 0, fadeIn = 0, fadeStart = 0;
  float baseVolume = 1, volume = 1;
  bool smoothVolume = false;
  float smoothVolumeBeginValue = 0, smoothVolumeDuration = 0, smoothVolumeStart = 0;
  std::function<void()> callBack_Stop;
  SoundType type = SoundType::None;

 private:
  void Step();
};

}  // namespace reef
