/*
 * Gives each replay state its lowercase word and opens the replay store that fits a location:
 * Redis for the Redis kind, an SQLite file otherwise.
 */
#include "server/ReplayStore.h"

#include <filesystem>

#include "server/RedisReplayStore.h"
#include "server/SqliteReplayStore.h"

namespace rankd {

std::string_view StateText(ReplayState s) {
  switch (s) {
    case ReplayState::Pending: return "pending";
    case ReplayState::Verified: return "verified";
    case ReplayState::Refused: return "refused";
    case ReplayState::Unverifiable: return "unverifiable";
  }
  return "?";
}

std::unique_ptr<ReplayStore> OpenReplayStore(const StoreLocation& location, const std::string& dataDir) {
  if (location.kind == StoreLocation::Kind::Redis) {
    return std::make_unique<RedisReplayStore>(location.host, location.port, location.key);
  }
  // Must come first: SQLite can create the database file, but not a missing directory above it.
  std::filesystem::create_directories(dataDir);
  return std::make_unique<SqliteReplayStore>(std::filesystem::path(dataDir) / "replays.db");
}

}  // namespace rankd
