#pragma once
// The ranking's records, shared by the stores, the service and the admin commands.
// Order of the ranking: clear time descending, then the time the best was first reached
// (a store-wide sequence, earliest first), then user id.
#include <cstdint>
#include <string>
#include <vector>

namespace rankd {

// One accepted "100" request, already validated and verified.
struct Submission {
  std::string userId;
  std::string nickName;
  std::uint32_t clearTime = 0;
  std::int64_t ts = 0;      // the request's "ts" (ms); 0 for an unsigned development request
  std::int64_t nowMs = 0;   // server clock when the request arrived
};

enum class SubmitOutcome {
  Improved,   // a new best, stored durably
  Unchanged,  // not above the stored best: nothing but the last "ts" changed
  Replayed,     // "ts" not greater than the last accepted one of this player
  RateLimited,  // the player's budget kept in the store is spent
  Failed,       // the store could not commit
};

// One line of the reply: nickName, clearTime, rank (0 = no entry), and whose it is (the "101"
// answer names the player only where the verified ranking serves its replay).
struct RankEntry {
  std::string nickName;
  std::uint32_t clearTime = 0;
  std::uint64_t rank = 0;
  std::string userId;
  bool operator==(const RankEntry&) const = default;
};

struct RankView {
  std::vector<RankEntry> topTen;
  RankEntry mine;
};

// A stored player, as the admin export shows it.
struct PlayerRecord {
  std::string userId;
  std::string nickName;
  std::uint32_t clearTime = 0;
  std::uint64_t reachedSeq = 0;   // order among equal times: lower = reached first
  std::int64_t reachedAtMs = 0;   // wall clock of the first reach, for people
  std::int64_t lastTs = 0;
  bool hidden = false;
};

}  // namespace rankd
