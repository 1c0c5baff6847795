#include "server/ReplayCheck.h"

#include <fmt/format.h>

#include "replay/ReplayFile.h"

namespace rankd {
namespace {

ReplayHeaderRead Refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

std::string HashHex(const std::array<std::uint8_t, 32>& hash) { return reef::HashHex(hash); }

ReplayHeaderRead ReadReplayHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxReplayBytes) return Refuse(fmt::format("replay of {} bytes (at most {})", bytes.size(), kMaxReplayBytes));
  // The game's own reader: every header field in range, and the compressed frames filling the
  // rest of the file and declaring the inflated size the header names.
  reef::ReplayHeaderRead read = reef::ReadReplayHeader(bytes);
  if (!read) return Refuse(std::move(read.reason));
  if (read.rawFrameBytes > kMaxRawFrameBytes) {
    return Refuse(fmt::format("frame records of {} bytes (this server inflates at most {})", read.rawFrameBytes,
                              kMaxRawFrameBytes));
  }
  ReplayHeader h;
  h.contentHash = read.replay.contentHash;
  h.seed = read.replay.seed;
  h.frames = read.frameCount;
  h.seconds = read.replay.result.seconds;
  h.points = read.replay.result.points;
  h.revives = std::move(read.replay.revives);
  h.rawFrameBytes = read.rawFrameBytes;
  h.payloadOffset = static_cast<std::size_t>(read.payload.data() - bytes.data());
  return {std::move(h), {}};
}

std::string CheckReplayFrames(std::span<const std::uint8_t> bytes, const ReplayHeader& h) {
  // Its header has passed ReadReplayHeader: the file inflates to at most kMaxRawFrameBytes.
  const reef::ReplayRead read = reef::DecodeReplay(bytes);
  if (!read) return read.reason;
  std::uint64_t clock = 0;
  const std::vector<reef::ReplayFrame>& frames = read.replay.frames;
  for (std::uint32_t f = 0; f < frames.size(); ++f) {
    if (!h.revives.empty() && h.revives[0] == f && clock < kReviveAfterMicros) {
      return fmt::format("revive at {:.3f} s (offered only after 20 s)", clock / 1e6);
    }
    const std::uint32_t step = frames[f].stepMicros;
    if (step != 0 && (step < kMinStepMicros || step > kMaxStepMicros)) {
      return fmt::format("frame {}: step of {} microseconds (a game step lies within 1/250 and 1/20 s)", f, step);
    }
    clock += step;
  }
  return {};
}

}  // namespace rankd
