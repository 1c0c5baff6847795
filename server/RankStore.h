#pragma once
// The store interface of the ranking server: SQLite (embedded, one instance) and Redis (several
// instances sharing one store). Thread-safe: RankService calls it from the I/O threads and its
// worker pool; submissions are answered through a callback once they are durable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/RankTypes.h"
#include "server/RateLimiter.h"

namespace rankd {

class RankStore {
 public:
  virtual ~RankStore() = default;

  // outcome, and for RateLimited the whole seconds to wait.
  using SubmitDone = std::function<void(SubmitOutcome outcome, std::int64_t retryAfterSeconds)>;

  // Stores the best when clearTime is strictly above the stored one. done runs once the change
  // is durable (or failed), on a thread of the store: it must be quick and must not throw.
  virtual void SubmitAsync(Submission s, SubmitDone done) = 0;
  // The same, waiting for the outcome.
  SubmitOutcome Submit(const Submission& s);
  // The ten best visible entries and the player's own (rank 0 when it has none or is hidden).
  // nullopt when the store does not answer.
  virtual std::optional<RankView> Rank(const std::string& userId) = 0;
  // True when Rank answers from memory without waiting on a disk or a network, so that it may
  // run on an I/O thread.
  virtual bool RanksFromMemory() const { return false; }
  // Asks the store to keep each player's submission budget itself (shared by every server on it,
  // and spent only after the replay check, so that a replayed body costs its owner nothing);
  // false when the store cannot and the caller limits players on its own.
  virtual bool LimitPlayersInStore(const RateLimit&) { return false; }
  // Health checks and metrics ask these on the I/O threads: both answer from memory, from what
  // the store's writer and its periodic check last saw, and never wait on a disk or a network.
  virtual bool Healthy() = 0;
  virtual std::uint64_t KnownPlayerCount() = 0;
  // Players stored, hidden ones included, asked of the store itself (admin commands, tests).
  virtual std::uint64_t PlayerCount() = 0;

  // Admin operations. False when the player does not exist (or the store failed).
  virtual bool SetHidden(const std::string& userId, bool hidden) = 0;
  virtual bool Delete(const std::string& userId) = 0;
  // Every stored player, best first (hidden ones included, with rank order as if visible).
  virtual std::vector<PlayerRecord> Export() = 0;
  // Re-derives the ranking structures from the stored players; returns the player count.
  virtual std::optional<std::uint64_t> Rebuild() = 0;
  // Stores many players at once (seeding, benchmarks), replacing existing ones.
  virtual bool Import(const std::vector<PlayerRecord>& players) = 0;
};

}  // namespace rankd
