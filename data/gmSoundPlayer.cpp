/*
 * Plays one clip at a time on the object's AudioSource, with fades driven by game time. Play, Stop
 * and SetVolume mostly record a target, a start time and a status, and Step, run on each Update,
 * turns these into the source's volume. A Play during another clip fades that one out first and
 * keeps the new clip in nextclip until Step starts it.
 */
#include "data/gmSoundPlayer.h"

#include "engine/asset/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace reef {

void gmSoundPlayer::Awake() { audioSource = GetComponent<engine::AudioSource>(); }

// Eases from b to b + c over d seconds, slow at both ends. With b = 0, c = 1, d = 4, t = 1 gives
// 0.0625 and t = 3 gives 0.9375. A zero duration returns the end value instead of dividing by it.
float gmSoundPlayer::CubicInOut(float t, float b, float c, float d) {
  if (d <= 0) return b + c;
  float u = t / (d / 2);
  if (u < 1) return c / 2 * u * u * u + b;
  float w = u - 2;
  return c / 2 * (w * w * w + 2) + b;
}

void gmSoundPlayer::Play(std::shared_ptr<engine::AudioClip> a, float vol, float fadeOutSeconds,
                         float fadeInSeconds, std::function<void()> callBack) {
  // Sets the target volume that the fades below aim for.
  SetVolume(vol, 0);
  if (IsPlaying()) {
    nextclip = std::move(a);
    fadeOut = fadeOutSeconds;
    status = PlayerStatus::FadingOut;
  } else if (audioSource) {
    audioSource->SetVolume(0);
    audioSource->SetClip(std::move(a));
    audioSource->Play();
    status = PlayerStatus::FadingIn;
  }
  fadeIn = fadeInSeconds;
  fadeStart = engine::Time::GameTime();
  callBack_Stop = std::move(callBack);
}

void gmSoundPlayer::Stop(float fadeOutSeconds) {
  fadeOut = fadeOutSeconds;
  status = PlayerStatus::FadingOut;
  fadeStart = engine::Time::GameTime();
}

void gmSoundPlayer::SetVolume(float vol, float duration) {
  volume = std::clamp(vol, 0.0f, 1.0f) * baseVolume;
  if (!audioSource) return;
  if (duration > 0) {
    smoothVolume = true;
    smoothVolumeBeginValue = audioSource->Volume();
    smoothVolumeDuration = duration;
    smoothVolumeStart = engine::Time::GameTime();
  } else if (status == PlayerStatus::Playing) {
    audioSource->SetVolume(volume);  // a fade in progress takes the new target instead
  }
}

void gmSoundPlayer::Mute(bool mute) {
  if (audioSource) audioSource->SetMute(mute);
}
void gmSoundPlayer::SetPitch(float pitch) {
  if (audioSource) audioSource->SetPitch(pitch);
}
void gmSoundPlayer::Pause() {
  isPause = true;
  if (audioSource) audioSource->Pause();
}
void gmSoundPlayer::UnPause() {
  isPause = false;
  if (audioSource) audioSource->UnPause();
}
bool gmSoundPlayer::IsPlaying() const {
  // A paused clip still counts as playing, so a Play during a pause queues behind it.
  if (isPause) return true;
  return audioSource && audioSource->IsPlaying();
}

void gmSoundPlayer::Update() { Step(); }

void gmSoundPlayer::Step() {
  if (!audioSource) return;
  const float now = engine::Time::GameTime();
  if (smoothVolume) {
    // A fade sets the volume itself, so it cancels a smooth change still under way.
    if (status != PlayerStatus::Playing) {
      smoothVolume = false;
    } else if (now > smoothVolumeStart + smoothVolumeDuration) {
      audioSource->SetVolume(volume);
      smoothVolume = false;
    } else {
      audioSource->SetVolume(CubicInOut(now - smoothVolumeStart, smoothVolumeBeginValue,
                                        volume - smoothVolumeBeginValue, smoothVolumeDuration));
    }
  }
  if (status == PlayerStatus::FadingIn) {
    if (now < fadeStart + fadeIn) {
      audioSource->SetVolume(CubicInOut(now - fadeStart, 0, volume, fadeIn));
    } else {
      audioSource->SetVolume(volume);
      status = PlayerStatus::Playing;
    }
  } else if (status == PlayerStatus::FadingOut) {
    if (now < fadeStart + fadeOut) {
      // Falls from volume to 0: at half time a volume of 0.8 has reached 0.4.
      audioSource->SetVolume(volume - CubicInOut(now - fadeStart, 0, volume, fadeOut));
    } else {
      audioSource->Stop();
      audioSource->SetVolume(0);
      // Playing is also the resting state once a fade-out is over.
      status = PlayerStatus::Playing;
      if (callBack_Stop) {
        // Moved out before the call, so a callback that calls Play can store a new one without it
        // being cleared afterwards.
        auto cb = std::move(callBack_Stop);
        callBack_Stop = nullptr;
        cb();
      }
      if (nextclip) {
        audioSource->SetClip(std::move(nextclip));
        nextclip = nullptr;
        audioSource->Play();
        fadeStart = now;
        status = PlayerStatus::FadingIn;
      }
    }
  }
}

ENGINE_REGISTER_COMPONENT(gmSoundPlayer, t) {}

}  // namespace reef
