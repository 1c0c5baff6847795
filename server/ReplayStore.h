#pragma once
// The verified ranking's own records: claimed bests waiting for their replay, uploaded replays
// with their state (pending, verified, refused with a reason, unverifiable by this verifier's
// build) and the seeds every replay used. Kept where the bests are: an SQLite file of its own
// beside an SQLite store (SqliteReplayStore), or keys beside the bests' in Redis, shared by every
// instance (RedisReplayStore). VerifiedRanking writes it from its threads; admin commands read it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/RankTypes.h"
#include "server/StoreFactory.h"

namespace rankd {

enum class ReplayState { Pending, Verified, Refused, Unverifiable };
std::string_view StateText(ReplayState s);

struct StoredReplay {
  std::string userId;
  ReplayState state = ReplayState::Pending;
  std::string reason;       // why it was refused or cannot be verified
  std::string contentHash;  // hex, as the header names it
  std::uint64_t seed = 0;
  std::uint32_t clearTime = 0;
  std::uint32_t points = 0;
  std::string nickName;
  std::string bytes;        // the replay file
  std::int64_t ts = 0;      // the "102" that brought it
  std::int64_t uploadedMs = 0;
};

enum class UploadOutcome {
  Stored,        // durable, pending verification
  NoClaim,       // no claimed best of this time waits for a replay
  ReplayedTs,    // ts not greater than the player's last upload
  SeedUsed,      // this player uploaded a run of this seed before
  SeedOfOther,   // another player uploaded a run of this seed
  Busy,          // another replay of this player is being verified
  Failed,
};

class ReplayStore {
 public:
  virtual ~ReplayStore() = default;

  // A "100" under verification: held as the player's claim when its ts is newer than the last
  // claim's. Improved when held, Unchanged when not above the player's verified best (nothing
  // held), Replayed for an old ts, Failed when the store cannot be written.
  virtual SubmitOutcome HoldClaim(const Submission& s) = 0;
  virtual std::optional<Submission> Claim(const std::string& userId) = 0;
  // A "102": stored as pending, its seed noted; the claim of its time must wait. With `busy`
  // (another of the player's replays is being verified) its ts is spent, but it is not stored.
  virtual UploadOutcome StoreUpload(const StoredReplay& r, bool busy = false) = 0;
  // The verdict. Verified drops the claim (it has moved to the ranking).
  virtual bool SetState(const std::string& userId, ReplayState state, const std::string& reason) = 0;
  virtual std::optional<StoredReplay> Get(const std::string& userId) = 0;
  // Every replay in `state`, newest first, without their bytes unless asked.
  virtual std::vector<StoredReplay> List(ReplayState state, bool withBytes = false) = 0;
  // Takes the player's pending replay for verification by this server for `lease`; false when
  // another server on the same store has it (Redis; one server alone always takes it). The
  // verdict (SetState) gives it back.
  virtual bool TakeForVerification(const std::string& userId, std::chrono::milliseconds lease) = 0;
  // For each player, the time of its verified replay (0: none verified). The "101" rows ask it
  // on every read: SQLite answers from memory, Redis with one round trip.
  virtual std::vector<std::uint32_t> VerifiedTimes(const std::vector<std::string>& userIds) = 0;
};

// The replay store beside the bests `location` names: replays.db in dataDir for SQLite, the
// same Redis and key prefix for Redis. Throws std::runtime_error when it cannot be opened.
std::unique_ptr<ReplayStore> OpenReplayStore(const StoreLocation& location, const std::string& dataDir);

}  // namespace rankd
