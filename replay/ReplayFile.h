#pragma once
// Replay and its file: what a recorded run holds (the build's content hash, the seed, the fish
// and sensitivity, the claimed result, one record per frame) and the versioned, zstd-compressed
// ".rdr" encoding of docs/replay-format.md. The reader trusts nothing: every size is bounded and
// every field range-checked, and a refusal names its reason. Used by the run recorder, the
// playback, `reefdash --replay / --verify` and the fuzzer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reef {

// One frame of a run as the game applied it.
struct ReplayFrame {
  std::uint32_t stepMicros = 0;  // the frame's game-clock step
  std::int32_t steerX = 0;       // steering delta handed to the fish, in kSteerUnits per
  std::int32_t steerY = 0;       // reference pixel (x right, y up)
  bool operator==(const ReplayFrame&) const = default;
};

// What the run ended with.
struct ReplayResult {
  std::uint32_t seconds = 0;     // the score: whole seconds survived
  std::uint32_t points = 0;
  std::uint32_t nearMisses = 0;  // near misses reported
  std::string hit;               // name of what the fish hit ("" if nothing)
  bool operator==(const ReplayResult&) const = default;
};

struct Replay {
  static constexpr int kSteerUnits = 256;  // steering quantum: 1/256 reference pixel
  static constexpr std::uint32_t kFlagTutorial = 1;  // the first-run tutorial was shown in it

  std::array<std::uint8_t, 32> contentHash{};
  std::uint64_t seed = 0;
  std::uint8_t fishId = 1;
  std::uint8_t flags = 0;
  float sensitivity = 0;      // the steering multiplier of the run
  // The frames in which a revive was taken (a run has at most one; the reader refuses more).
  std::vector<std::uint32_t> revives;
  ReplayResult result;
  std::vector<ReplayFrame> frames;
};

// Why a file was refused.
enum class ReplayRefusal {
  None,
  Unreadable,       // the file cannot be read
  TooShort,         // shorter than its header says
  TooLarge,         // beyond the bounds of the format
  BadMagic,         // not a replay
  BadVersion,       // a format version this build does not read
  BadField,         // a header field out of range
  BadPayload,       // the compressed frames do not decompress to what the header says
  BadFrame,         // a frame record out of range
  TrailingBytes,    // bytes after the last record
};

struct ReplayRead {
  ReplayRefusal refusal = ReplayRefusal::None;
  std::string reason;  // the refusal in words, naming the field ("" when read)
  Replay replay;
  explicit operator bool() const { return refusal == ReplayRefusal::None; }
};

namespace replayformat {
inline constexpr std::array<std::uint8_t, 4> kMagic{'R', 'D', 'R', 0x1A};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint32_t kMaxFrames = 1u << 23;      // 38 hours at 60 frames a second
inline constexpr std::size_t kMaxHitName = 64;
inline constexpr std::size_t kMaxFileBytes = 64u << 20;     // compressed frames included
inline constexpr std::int32_t kMaxSteer = 1 << 24;          // 65,536 reference pixels a frame
inline constexpr float kMaxSensitivity = 16.0f;
}  // namespace replayformat

// The header alone, read and range-checked without inflating anything: what a replay holds
// but its frames (replay.frames stays empty), how many frames it has, the size of their records
// once inflated, and the compressed records, which fill the rest of the file and declare exactly
// that size. The ranking server checks uploads with it before it inflates them.
struct ReplayHeaderRead {
  ReplayRefusal refusal = ReplayRefusal::None;
  std::string reason;
  Replay replay;
  std::uint32_t frameCount = 0;
  std::uint32_t rawFrameBytes = 0;
  std::span<const std::uint8_t> payload;  // into the bytes read
  explicit operator bool() const { return refusal == ReplayRefusal::None; }
};
ReplayHeaderRead ReadReplayHeader(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> EncodeReplay(const Replay& replay);
// The header as ReadReplayHeader reads it, then the frames inflated and each record checked.
ReplayRead DecodeReplay(std::span<const std::uint8_t> bytes);
// The file at `path`, its size checked before a byte is read, then decoded.
ReplayRead ReadReplayFile(const std::filesystem::path& path);

// The content hash as hex, and back (false on anything but 64 hex digits).
std::string HashHex(const std::array<std::uint8_t, 32>& hash);
bool ParseHashHex(std::string_view hex, std::array<std::uint8_t, 32>& out);

}  // namespace reef
