#pragma once
// The verified ranking: with --verify-runs a claimed best ("100") is held, not ranked, until its
// replay ("102") re-runs to exactly that time in the verifier pool; only then does it reach the
// RankStore, so "101" answers from verified times alone. Serves the replays of ranked players
// ("103"). RankService hands it these commands; its store work runs on threads of its own.
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "server/RankStore.h"
#include "server/Rejection.h"
#include "server/ReplayStore.h"
#include "server/RequestParser.h"
#include "server/VerifierPool.h"
#include "server/WorkerPool.h"

namespace rankd {

class VerifiedRanking {
 public:
  VerifiedRanking(RankStore& ranking, ReplayStore& replays, VerifierPool& verifier);
  ~VerifiedRanking();

  // The reply: status, body and rejection (None for a success).
  using Done = std::function<void(int status, std::string body, Rejection rejection)>;

  // "100": held as the player's claim until a replay of it verifies.
  void HoldClaim(Submission s, Done done);
  // "102", its signature already checked: the file is decoded and its header checked here, then
  // stored and answered, then verified.
  void Upload(ParsedRequest req, std::int64_t nowMs, Done done);
  // "103": the verified replay of a ranked player.
  void Watch(std::string userId, Done done);
  // For each row, whether "103" serves the run of that player's best of that time (the "101"
  // answer asks it for its rows).
  std::vector<bool> Watchable(const std::vector<RankEntry>& rows);
  // Queues every pending replay not being verified yet: those a stop left and those an operator
  // re-queued (admin replays requeue). A thread of its own does this every `poll`.
  int QueuePending();
  void StartPolling(std::chrono::milliseconds poll);
  // Waits until nothing is queued or being verified (tests, benchmarks).
  void WaitIdle();

 private:
  void Verify(StoredReplay r);
  void Settle(const std::string& userId, ReplayState state, const std::string& reason);
  bool LeftForLater(const std::string& userId);
  void End();
  void Poll(std::chrono::milliseconds poll);

  RankStore& ranking_;
  ReplayStore& replays_;
  VerifierPool& verifier_;
  std::mutex mu_;
  std::condition_variable idle_;
  int busy_ = 0;  // mu_
  std::unordered_set<std::string> verifying_;  // mu_: user ids from upload to verdict
  bool stopping_ = false;                      // mu_
  std::condition_variable stop_;
  std::thread poller_;
  // Recent "103" answers by user id, dropped when that player's replay changes.
  std::unordered_map<std::string, std::string> cache_;  // mu_
  std::list<std::string> cacheOrder_;                    // mu_, oldest first
  WorkerPool io_{2};  // last: joined first
};

}  // namespace rankd
