#pragma once
// AudioDevice: plays clips as voices for the audio sources. The base keeps the voice table and
// each voice's clip position on the frame's real clock; a device's hooks drive the actual output
// (SdlAudioDevice: an SDL_mixer channel per voice; SimulatedAudioDevice: nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class AudioDeviceKind { Simulated, Sdl };

using VoiceId = std::uint64_t;  // unique for the whole run; 0 is no voice

struct VoiceSettings {
  float volume = 1;  // 0..1
  bool mute = false;
  float pitch = 1;   // playback speed, >= 0
  bool loop = false;
  float Gain() const { return mute ? 0.0f : volume; }
};

class AudioDevice {
 public:
  AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  virtual ~AudioDevice() = default;

  virtual AudioDeviceKind Kind() const = 0;
  const char* KindName() const { return Kind() == AudioDeviceKind::Sdl ? "sdl" : "simulated"; }
  std::uint64_t Serial() const { return serial_; }

  // Decodes the clip's samples for this device; false (logged) when it cannot.
  virtual bool Load(AudioClip& clip);
  // Starts the clip from its beginning (loading it first if needed); 0 when it cannot play.
  VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceSettings& settings);
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  void Apply(VoiceId id, const VoiceSettings& settings);
  // From Play until Stop or the end of a one-shot clip; a paused voice is still active.
  bool IsActive(VoiceId id);
  // Seconds into the clip (0 for a voice that is not active).
  float Position(VoiceId id);
  // Stops every voice playing this clip (its samples are about to be freed).
  void StopClip(const AudioClip& clip);
  void StopAll();
  // Once per frame: brings every voice to the frame's real clock and retires those that ended.
  void Update();
  size_t ActiveVoices() const { return voices_.size(); }

 protected:
  struct Voice {
    VoiceId id = 0;
    std::shared_ptr<AudioClip> clip;
    VoiceSettings settings;
    bool paused = false;
    bool ended = false;
    double position = 0;  // seconds into the clip
    double clock = 0;     // real time the position was last brought to
    int channel = -1;     // output channel, for devices that have them
  };
  // Device hooks. StartVoice returns false when the output cannot start the voice.
  virtual bool HasData(const AudioClip& clip) const;
  virtual bool StartVoice(Voice&) { return true; }
  virtual void StopVoice(Voice&) {}
  virtual void PauseVoice(Voice&, bool /*paused*/) {}
  virtual void ApplyVoice(Voice&) {}
  // False once the output has finished a voice by itself. Devices without output end one-shots
  // on the clock instead (EndsOnClock).
  virtual bool Sounding(const Voice&) const { return true; }
  virtual bool EndsOnClock() const { return true; }

 private:
  Voice* Find(VoiceId id);
  void Advance(Voice& v);
  std::vector<Voice> voices_;
  std::uint64_t serial_;
};

}  // namespace engine
