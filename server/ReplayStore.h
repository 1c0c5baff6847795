#pragma once
// The verified ranking's own records, kept beside the bests in an SQLite file of their own:
// claimed bests waiting for their replay, uploaded replays with their state (pending, verified,
// refused with a reason, unverifiable by this verifier's build) and the seeds every replay used.
// RankService and the verifier pool write it from their worker threads; admin commands read it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/RankTypes.h"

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
  // Opens (creating when missing) the file; throws std::runtime_error when it cannot.
  explicit ReplayStore(const std::filesystem::path& file);
  ~ReplayStore();
  ReplayStore(const ReplayStore&) = delete;
  ReplayStore& operator=(const ReplayStore&) = delete;

  // A "100" under verification: held as the player's claim when its ts is newer than the last
  // claim's. Improved when held, Unchanged when not above the player's verified best (nothing
  // held), Replayed for an old ts, Failed when the file cannot be written.
  SubmitOutcome HoldClaim(const Submission& s);
  std::optional<Submission> Claim(const std::string& userId);
  // A "102": stored as pending, its seed noted; the claim of its time must wait. With `busy`
  // (another of the player's replays is being verified) its ts is spent, but it is not stored.
  UploadOutcome StoreUpload(const StoredReplay& r, bool busy = false);
  // The verdict. Verified drops the claim (it has moved to the ranking).
  bool SetState(const std::string& userId, ReplayState state, const std::string& reason);
  std::optional<StoredReplay> Get(const std::string& userId);
  // Every replay in `state`, newest first, without their bytes unless asked.
  std::vector<StoredReplay> List(ReplayState state, bool withBytes = false);

 private:
  struct Db;
  std::mutex mu_;
  std::unique_ptr<Db> db_;
};

}  // namespace rankd
