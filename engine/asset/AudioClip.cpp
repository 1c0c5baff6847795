/*
 * Keeps a clip's encoded bytes and works out its length by walking the RIFF chunks, without
 * decoding any sound.
 */
#include "engine/asset/AudioClip.h"

#include <cstring>

namespace engine {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Length of a RIFF/WAVE file from its "fmt " and "data" chunks; 0 when it is not one.
double WavLength(const std::vector<std::uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return 0;
  std::uint32_t byteRate = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + pos;
    std::uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= b.size()) {
      if (Le16(chunk + 8) != 1) return 0;  // not PCM
      // Offset 16 is the 8-byte chunk header plus 8 bytes into the format body, where the byte
      // rate lies.
      byteRate = Le32(chunk + 16);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (byteRate == 0) return 0;
      size_t available = b.size() - pos - 8;
      // The stated size is capped at the bytes present, so a truncated file gives its real length:
      // 88200 bytes at 176400 per second is 0.5.
      return static_cast<double>(size < available ? size : available) / byteRate;
    }
    // Chunks are padded to even length: size 5 advances 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return 0;
}

}  // namespace

// Reads the member bytes_, as the parameter is already moved from; bytes_ must stay declared
// before length_.
AudioClip::AudioClip(std::string path, std::vector<std::uint8_t> bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)), length_(WavLength(bytes_)) {}

}  // namespace engine
