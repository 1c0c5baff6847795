/*
 * Connects the replay store, the verifier pool and the verified ranking, and runs the operators'
 * replay commands. The ranking keeps references to the other two, so it is built after them and
 * polling starts last. The commands open the replay store alone and need no verifier.
 */
#include "server/Verification.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "engine/core/Log.h"

namespace rankd {

Verification::Verification(RankStore& store, const StoreLocation& location, const std::string& dataDir,
                           VerifierOptions options) {
  if (access(options.binary.c_str(), X_OK) != 0) {
    throw std::runtime_error("--verify-runs: cannot run " + options.binary);
  }
  replays = OpenReplayStore(location, dataDir);
  // Copied because options is moved into the pool on the next line, while the log line still needs
  // the path.
  const std::string binary = options.binary;
  verifier = std::make_unique<VerifierPool>(std::move(options));
  ranking = std::make_unique<VerifiedRanking>(store, *replays, *verifier);
  ranking->StartPolling(std::chrono::seconds(2));
  engine::Log::Info("rankd: bests are ranked once their replay verifies with {}", binary);
}

int ReplayAdmin(const std::string& action, const std::string& storeText, const std::string& dataDir) {
  std::string error;
  const auto location = ParseStoreLocation(storeText, dataDir, &error);
  if (!location) {
    std::cerr << "admin: " << error << "\n";
    // Status 2 means the store text was not understood; 1 means the store threw.
    return 2;
  }
  try {
    std::unique_ptr<ReplayStore> opened = OpenReplayStore(*location, dataDir);
    ReplayStore& store = *opened;
    if (action == "requeue") {
      int n = 0;
      for (const StoredReplay& r : store.List(ReplayState::Unverifiable)) {
        n += store.SetState(r.userId, ReplayState::Pending, "") ? 1 : 0;
      }
      std::cout << n << " replay(s) queued again\n";
      return 0;
    }
    const ReplayState state = action == "refused" ? ReplayState::Refused : ReplayState::Unverifiable;
    for (const StoredReplay& r : store.List(state)) {
      nlohmann::ordered_json j{{"userId", r.userId},       {"nickName", r.nickName},
                               {"clearTime", r.clearTime}, {"points", r.points},
                               {"contentHash", r.contentHash}, {"uploadedMs", r.uploadedMs},
                               {"state", StateText(r.state)},  {"reason", r.reason}};
      // Indent -1 keeps a replay on one line. The replace handler substitutes U+FFFD for invalid
      // UTF-8 in a name, where the default one would throw and end the listing.
      std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "admin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rankd
