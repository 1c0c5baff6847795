#pragma once
// SdlAudioDevice: the window build's audio output over SDL_mixer. Each playing voice has its own
// mixer channel (more channels are allocated when all are busy); clips are decoded to the
// mixer's format on first use and the decoded chunk is kept on the clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
 public:
  // Opens the sound card; nothing (and the reason in `error`) when it cannot.
  static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
  ~SdlAudioDevice() override;

  AudioDeviceKind Kind() const override { return AudioDeviceKind::Sdl; }
  bool Load(AudioClip& clip) override;
  int Channels() const { return static_cast<int>(channels_.size()); }

 protected:
  bool HasData(const AudioClip& clip) const override;
  bool StartVoice(Voice& v) override;
  void StopVoice(Voice& v) override;
  void PauseVoice(Voice& v, bool paused) override;
  void ApplyVoice(Voice& v) override;
  bool Sounding(const Voice& v) const override;
  // The mixer says when a clip has finished; the clock only tells the position.
  bool EndsOnClock() const override { return false; }

 private:
  SdlAudioDevice() = default;
  int FreeChannel();
  std::vector<VoiceId> channels_;  // voice on each mixer channel, 0 when free
  bool pitchWarned_ = false;
};

}  // namespace engine
