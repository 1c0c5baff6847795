#pragma once
// `reefdash-rankd --verify-runs BIN`: the replay store, the verifier pool and the verified
// ranking, set up together for Serve, and the operators' `admin replays` commands.
#include <memory>
#include <string>

#include "server/RankStore.h"
#include "server/ReplayStore.h"
#include "server/VerifiedRanking.h"
#include "server/VerifierPool.h"

namespace rankd {

struct Verification {
  // The replay store is where the bests are (OpenReplayStore): `replays.db` in dataDir beside an
  // SQLite store, keys beside the bests' in Redis.
  Verification(RankStore& ranking, const StoreLocation& location, const std::string& dataDir,
               VerifierOptions options);
  std::unique_ptr<ReplayStore> replays;
  std::unique_ptr<VerifierPool> verifier;
  std::unique_ptr<VerifiedRanking> ranking;  // last: stops first
};

// admin replays refused | unverifiable | requeue, on the replay store beside the bests of
// `storeText` (as --store takes it; empty: SQLite in dataDir): the first two print one JSON line
// per replay (user id, time, points, content hash, reason); requeue marks every unverifiable
// replay pending again (a running server picks them up within seconds). Exit status as for the
// other admins.
int ReplayAdmin(const std::string& action, const std::string& storeText, const std::string& dataDir);

}  // namespace rankd
