#pragma once
// The replay store of a single server: an SQLite file of its own (replays.db beside the bests),
// WAL and synchronous=FULL, with the verified replays' times also held in memory for the "101"
// rows. OpenReplayStore makes it for an SQLite store.
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "server/ReplayStore.h"

namespace rankd {

class SqliteReplayStore final : public ReplayStore {
 public:
  // Opens (creating when missing) the file; throws std::runtime_error when it cannot.
  explicit SqliteReplayStore(const std::filesystem::path& file);
  ~SqliteReplayStore() override;
  SqliteReplayStore(const SqliteReplayStore&) = delete;
  SqliteReplayStore& operator=(const SqliteReplayStore&) = delete;

  SubmitOutcome HoldClaim(const Submission& s) override;
  std::optional<Submission> Claim(const std::string& userId) override;
  UploadOutcome StoreUpload(const StoredReplay& r, bool busy = false) override;
  bool SetState(const std::string& userId, ReplayState state, const std::string& reason) override;
  std::optional<StoredReplay> Get(const std::string& userId) override;
  std::vector<StoredReplay> List(ReplayState state, bool withBytes = false) override;
  bool TakeForVerification(const std::string&, std::chrono::milliseconds) override { return true; }
  std::vector<std::uint32_t> VerifiedTimes(const std::vector<std::string>& userIds) override;

 private:
  struct Db;
  std::mutex mu_;
  std::unique_ptr<Db> db_;
  std::mutex verifiedMu_;
  std::unordered_map<std::string, std::uint32_t> verified_;  // verifiedMu_
};

}  // namespace rankd
