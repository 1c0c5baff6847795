// Any bytes given to the replay reader end in a replay or a named refusal. A replay it accepts
// holds only values in the format's ranges and writes back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const reef::ReplayRead read = reef::DecodeReplay(std::span(data, size));
  if (!read) {
    if (read.reason.empty()) __builtin_trap();  // every refusal names its reason
    return 0;
  }
  const reef::Replay& r = read.replay;
  if (r.frames.empty() || r.frames.size() > reef::replayformat::kMaxFrames || r.fishId < 1 || r.fishId > 30 ||
      r.revives.size() > 1 || r.result.hit.size() > reef::replayformat::kMaxHitName)
    __builtin_trap();
  for (const reef::ReplayFrame& f : r.frames)
    if (f.stepMicros > 333334 || f.steerX < -reef::replayformat::kMaxSteer || f.steerX > reef::replayformat::kMaxSteer)
      __builtin_trap();
  const reef::ReplayRead again = reef::DecodeReplay(reef::EncodeReplay(r));
  if (!again || again.replay.frames != r.frames || again.replay.result != r.result || again.replay.seed != r.seed)
    __builtin_trap();
  return 0;
}
