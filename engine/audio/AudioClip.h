#pragma once
// AudioClip: one sound clip (.wav, .ogg) loaded by the AssetStore or made from bytes: its path
// and name, length, channels and frequency, read from the bytes themselves. Audio sources play
// it on the current audio device, which keeps its decoded samples on the clip until
// UnloadAudioData.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/BoundedRead.h"

namespace engine {

class AssetStore;

class AudioClip {
 public:
  static constexpr std::string_view kKind = "audio";
  static constexpr std::array<std::string_view, 2> kExtensions{".wav", ".ogg"};
  static constexpr std::size_t kMaxBytes = read_limit::kMedia;
  static std::shared_ptr<AudioClip> FromBytes(std::string path, std::vector<std::uint8_t> bytes, AssetStore&) {
    return std::make_shared<AudioClip>(std::move(path), std::move(bytes));
  }

  enum class Format { Unknown, Wav, Ogg };

  // The format comes from the bytes (RIFF/WAVE, or Ogg Vorbis / Opus). Bytes that are neither
  // give a clip that is not Valid() (and a logged warning); playing it does nothing.
  AudioClip(std::string path, std::vector<std::uint8_t> bytes);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  ~AudioClip();

  // The asset path ("Sounds/Ui_Btn001"), or the name given.
  const std::string& Path() const { return path_; }
  // The last part of the path ("Ui_Btn001").
  std::string Name() const { return path_.substr(path_.rfind('/') + 1); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  bool Valid() const { return format_ != Format::Unknown; }
  Format GetFormat() const { return format_; }
  // Seconds of sound at normal pitch (0 for a clip that is not valid).
  double Length() const { return length_; }
  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames (one sample per channel each).
  std::int64_t Samples() const { return samples_; }

  // Decodes the samples for the current audio device (nothing to do for the simulated one).
  // Playing an unloaded clip loads it first. False when the clip is not valid or cannot be decoded.
  bool LoadAudioData();
  // Frees the decoded samples; sources playing this clip stop. The bytes stay, so the clip can
  // be loaded and played again.
  void UnloadAudioData();
  bool IsLoaded() const { return loaded_; }

  // Device side: decoded samples owned by the clip, tagged with the device that made them.
  void* DeviceData(std::uint64_t device) const { return device == dataDevice_ ? data_.get() : nullptr; }
  void SetDeviceData(std::uint64_t device, std::shared_ptr<void> data);
  void SetLoaded(bool loaded) { loaded_ = loaded; }

 private:
  std::string path_;
  std::vector<std::uint8_t> bytes_;
  Format format_ = Format::Unknown;
  double length_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  std::int64_t samples_ = 0;
  bool loaded_ = false;
  std::shared_ptr<void> data_;
  std::uint64_t dataDevice_ = 0;
};

}  // namespace engine
