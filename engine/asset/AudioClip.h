#pragma once
// AudioClip: an encoded sound clip (.wav, .ogg) loaded by the AssetStore: its name, bytes and,
// for PCM WAV, its length. The audio layer decodes the bytes when it plays the clip.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetStore;

class AudioClip {
 public:
  static constexpr std::string_view kKind = "audio";
  static constexpr std::array<std::string_view, 2> kExtensions{".wav", ".ogg"};
  static std::shared_ptr<AudioClip> FromBytes(std::string path, std::vector<std::uint8_t> bytes, AssetStore&) {
    return std::make_shared<AudioClip>(std::move(path), std::move(bytes));
  }

  AudioClip(std::string path, std::vector<std::uint8_t> bytes);

  const std::string& Path() const { return path_; }
  std::string Name() const { return path_.substr(path_.rfind('/') + 1); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // Seconds; read from the header of a PCM WAV file, 0 until the audio layer knows it otherwise.
  double Length() const { return length_; }
  void SetLength(double seconds) { length_ = seconds; }

 private:
  std::string path_;
  std::vector<std::uint8_t> bytes_;
  double length_ = 0;
};

}  // namespace engine
