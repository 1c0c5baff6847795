#pragma once
// Replay files for the server's tests, written as the game writes them (header, then the
// zigzag-varint frame records in one zstd frame), with the knobs a hostile upload turns.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rankd::test {

struct ReplayFixture {
  std::array<std::uint8_t, 32> hash{};  // content hash (0x11 repeated unless set)
  std::uint64_t seed = 7;
  std::uint32_t frames = 3000;
  std::uint32_t stepMicros = 16'667;          // every frame's step
  std::optional<std::uint32_t> bigStepFrame;  // this frame steps bigStepMicros instead
  std::uint32_t bigStepMicros = 0;
  std::vector<std::uint32_t> revives;
  std::uint32_t seconds = 42;
  std::uint32_t points = 62;
  std::uint16_t version = 1;
  std::uint8_t fish = 1;
  // Declared size of the frame records (0: the true size), and padding of zero frames that
  // inflates the payload (a zip-bomb-like file).
  std::uint32_t declaredRaw = 0;
  std::uint32_t padding = 0;

  ReplayFixture();
  std::string Bytes() const;
  std::string HashHex() const;
};

}  // namespace rankd::test
