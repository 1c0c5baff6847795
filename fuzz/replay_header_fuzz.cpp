// Any bytes given to the server's replay check end in a header or a named refusal; a header that
// passes leaves the frame check within the sizes it declared.
#include <cstddef>
#include <cstdint>
#include <span>

#include "server/ReplayCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const rankd::ReplayHeaderRead read = rankd::ReadReplayHeader(bytes);
  if (!read.header) {
    if (read.reason.empty()) __builtin_trap();
    return 0;
  }
  if (read.header->rawFrameBytes > rankd::kMaxRawFrameBytes || read.header->payloadOffset > size) __builtin_trap();
  (void)rankd::CheckReplayFrames(bytes, *read.header);
  return 0;
}
