#pragma once
// What the ranking server reads of an uploaded replay file before anything runs it, with the
// game's own replay reader: the header (content hash, seed, claimed result, revives, frame sizes;
// docs/replay-format.md) checked on the I/O thread without inflating anything, within the
// server's own sizes, and the frame records with the steps and revive timing a verified run
// keeps, checked by the verifier pool. Trusts nothing: every refusal names its reason.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rankd {

struct ReplayHeader {
  std::array<std::uint8_t, 32> contentHash{};
  std::uint64_t seed = 0;
  std::uint32_t frames = 0;
  std::uint32_t seconds = 0;  // the claimed result
  std::uint32_t points = 0;
  std::vector<std::uint32_t> revives;  // frames of the revives (the header allows at most one)
  std::uint32_t rawFrameBytes = 0;     // the frame records' size once inflated
  std::size_t payloadOffset = 0;       // where the compressed frame records begin
};

struct ReplayHeaderRead {
  std::optional<ReplayHeader> header;
  std::string reason;  // why it was refused ("" when read)
};

// Largest "102" body, and the largest replay file that fits in one as base64url beside its keys.
inline constexpr std::size_t kMaxReplayBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxReplayBytes = 46 * 1024;
// Largest inflated frame records the server will inflate: 3-minute runs at 250 steps a second
// are far below it; a payload declaring more is refused before it is inflated.
inline constexpr std::uint32_t kMaxRawFrameBytes = 8u << 20;

// The header of `bytes`, and that the compressed frames fill the rest and declare exactly the
// inflated size the header names (at most kMaxRawFrameBytes).
ReplayHeaderRead ReadReplayHeader(std::span<const std::uint8_t> bytes);

// Game steps a verified run may take, in microseconds (0 is a paused frame).
inline constexpr std::uint32_t kMinStepMicros = 4'000;   // 1/250 s
inline constexpr std::uint32_t kMaxStepMicros = 50'000;  // 1/20 s
// A revive is offered only after this much of the run.
inline constexpr std::uint64_t kReviveAfterMicros = 20'000'000;

// Inflates the frames and checks every step and the revive's time; "" when the run keeps the
// rules, else the reason.
std::string CheckReplayFrames(std::span<const std::uint8_t> bytes, const ReplayHeader& header);

std::string HashHex(const std::array<std::uint8_t, 32>& hash);

}  // namespace rankd
