#pragma once
// StubStore: a ranking store that holds nothing and answers every question "empty", for tests of
// what sits above a store (the service, the HTTP stop). A test derives from it and overrides
// only what it is about — how submissions are answered, how a rank is read.
#include <optional>
#include <string>
#include <vector>

#include "server/RankStore.h"

namespace rankd::test {

class StubStore : public RankStore {
 public:
  void SubmitAsync(Submission, SubmitDone done) override { done(SubmitOutcome::Improved, 0); }
  std::optional<RankView> Rank(const std::string&) override { return RankView{}; }
  bool RanksFromMemory() const override { return true; }
  bool Healthy() override { return true; }
  std::uint64_t KnownPlayerCount() override { return 0; }
  std::uint64_t PlayerCount() override { return 0; }
  bool SetHidden(const std::string&, bool) override { return false; }
  bool Delete(const std::string&) override { return false; }
  std::vector<PlayerRecord> Export() override { return {}; }
  std::optional<std::uint64_t> Rebuild() override { return 0; }
  bool Import(const std::vector<PlayerRecord>&) override { return false; }
};

}  // namespace rankd::test
