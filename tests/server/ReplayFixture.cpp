/*
 * Builds replay files byte by byte, without the game's encoder, so a test can declare values that
 * do not match the content. Bytes first collects the frame records and compresses them, since the
 * header has to state both sizes, then writes the header and appends the packed records.
 */
#include "ReplayFixture.h"

#include <zstd.h>

#include <cstring>

namespace rankd::test {
namespace {

template <typename T>
void Le(std::string& out, T v) {
  // Shifting puts the low byte first on any machine: version 1 becomes 01 00.
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((std::uint64_t(v) >> (8 * i)) & 0xff));
}

void Varint(std::string& out, std::int64_t v) {
  // Zigzag keeps small negative numbers short: -3 becomes 5 and 3 becomes 6, one byte each, while
  // 16667 becomes 33334 and takes three bytes, B6 84 02.
  std::uint64_t z = (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
  do {
    std::uint8_t b = z & 0x7f;
    z >>= 7;
    if (z) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (z);
}

}  // namespace

ReplayFixture::ReplayFixture() { hash.fill(0x11); }

std::string ReplayFixture::HashHex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : hash) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string ReplayFixture::Bytes() const {
  std::string raw;
  std::int64_t last = 0;
  for (std::uint32_t f = 0; f < frames; ++f) {
    const std::int64_t step = bigStepFrame && *bigStepFrame == f ? bigStepMicros : stepMicros;
    // Steps are stored as differences: 16667 for the first frame, then 0 while the step stays the
    // same.
    Varint(raw, step - last);
    last = step;
    Varint(raw, f % 2 ? 3 : -3);  // a steady wiggle
    Varint(raw, 0);
  }
  raw.append(padding, '\0');
  std::string packed(ZSTD_compressBound(raw.size()), '\0');
  packed.resize(ZSTD_compress(packed.data(), packed.size(), raw.data(), raw.size(), 19));

  std::string out = {'R', 'D', 'R', 0x1A};
  Le(out, version);
  Le<std::uint8_t>(out, 0);
  Le(out, fish);
  out.append(reinterpret_cast<const char*>(hash.data()), hash.size());
  Le(out, seed);
  float sensitivity = 1.0f;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &sensitivity, 4);
  Le(out, bits);
  Le(out, frames);
  Le(out, seconds);
  Le(out, points);
  Le<std::uint32_t>(out, 5);
  const std::string hit = "Jellyfish";
  Le<std::uint8_t>(out, static_cast<std::uint8_t>(hit.size()));
  out += hit;
  Le<std::uint8_t>(out, static_cast<std::uint8_t>(revives.size()));
  for (std::uint32_t r : revives) Le(out, r);
  Le<std::uint32_t>(out, declaredRaw ? declaredRaw : static_cast<std::uint32_t>(raw.size()));
  Le<std::uint32_t>(out, static_cast<std::uint32_t>(packed.size()));
  return out + packed;
}

}  // namespace rankd::test
