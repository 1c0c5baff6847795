#pragma once
// Reads the shape of a sound file (channels, frequency, sample frames) from its bytes without an
// audio device: WAV through SDL's decoder, Ogg Vorbis / Opus from the container's headers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

struct AudioFormatInfo {
  int channels = 0;
  int frequency = 0;
  std::int64_t samples = 0;
};

std::optional<AudioFormatInfo> ReadWavInfo(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<AudioFormatInfo> ReadOggInfo(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
