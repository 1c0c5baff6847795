// Reading a replay from the disk (the size checked before a byte is read), apart from the
// format itself so that the ranking server links the format without the engine.
#include <fmt/format.h>

#include "engine/core/BoundedRead.h"
#include "replay/ReplayFile.h"

namespace reef {

ReplayRead ReadReplayFile(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  ReplayRead out;
  switch (engine::ReadBoundedFile(path, replayformat::kMaxFileBytes, bytes, error)) {
    case engine::ReadStatus::Ok: return DecodeReplay(bytes);
    case engine::ReadStatus::Missing: out.reason = fmt::format("no replay at {}", path.string()); break;
    case engine::ReadStatus::Failed: out.reason = error; break;
  }
  out.refusal = ReplayRefusal::Unreadable;
  return out;
}

}  // namespace reef
