#pragma once
// AudioClip: one sound decoded from WAV or OGG bytes (name, length, channels, frequency). The
// asset store builds clips from file bytes; audio sources play them on the current audio device,
// which keeps its decoded samples on the clip until UnloadAudioData.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  enum class Format { Unknown, Wav, Ogg };

  // Reads the format from the bytes themselves (RIFF/WAVE or Ogg Vorbis/Opus). Bytes that are
  // neither give a clip that is not Valid() (and a logged warning); playing it does nothing.
  AudioClip(std::string name, std::vector<std::uint8_t> bytes);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  const std::string& Name() const { return name_; }
  bool Valid() const { return format_ != Format::Unknown; }
  Format GetFormat() const { return format_; }
  // Seconds of sound at normal pitch.
  float Length() const { return length_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames (one per channel set).
  std::int64_t Samples() const { return samples_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // Decodes the samples for the current device (a no-op for the simulated one). Playing an
  // unloaded clip loads it first. False when the clip is not valid or the device cannot decode it.
  bool LoadAudioData();
  // Frees the decoded samples; sources playing this clip stop. The clip keeps its bytes, so it
  // can be loaded and played again.
  void UnloadAudioData();
  bool IsLoaded() const { return loaded_; }

  // Device side: decoded samples owned by the clip, tagged with the device that made them.
  void* DeviceData(std::uint64_t device) const { return device == dataDevice_ ? data_.get() : nullptr; }
  void SetDeviceData(std::uint64_t device, std::shared_ptr<void> data);
  void SetLoaded(bool loaded) { loaded_ = loaded; }

 private:

  std::string name_;
  std::vector<std::uint8_t> bytes_;
  Format format_ = Format::Unknown;
  float length_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  std::int64_t samples_ = 0;
  bool loaded_ = false;
  std::shared_ptr<void> data_;
  std::uint64_t dataDevice_ = 0;
};

}  // namespace engine
