#pragma once
// The store interface of the ranking server: SQLite (embedded, one instance) and Redis (several
// instances sharing one store). Thread-safe: the HTTP worker threads call it concurrently.
#include <optional>
#include <string>
#include <vector>

#include "server/RankTypes.h"

namespace rankd {

class RankStore {
 public:
  virtual ~RankStore() = default;

  // Stores the best when clearTime is strictly above the stored one; returns once durable.
  virtual SubmitOutcome Submit(const Submission& s) = 0;
  // The ten best visible entries and the player's own (rank 0 when it has none or is hidden).
  // nullopt when the store does not answer.
  virtual std::optional<RankView> Rank(const std::string& userId) = 0;
  virtual bool Healthy() = 0;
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
