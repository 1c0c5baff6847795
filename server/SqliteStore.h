#pragma once
// The embedded store: one SQLite file (WAL, synchronous=FULL) and the in-memory RankIndex
// rebuilt from it at start. Submissions are committed in groups by one writer thread; each
// caller gets its answer only after the commit that holds its change. Admin changes made by
// another process are noticed through the admin_events table and reloaded. The log is copied
// into the database by a checkpoint thread of its own; when it still grows past a bound (a
// steady stream of commits never lets a passive checkpoint catch up), the writer checkpoints
// it completely between two batches and truncates the file.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "server/RankIndex.h"
#include "server/RateLimiter.h"
#include "server/RankStore.h"
#include "server/SharedLock.h"

namespace rankd {

struct SqliteOptions {
  // Log size, in 4 KiB pages, at which the checkpoint thread copies the log into the database.
  int passiveCheckpointPages = 4000;  // 16 MiB
  // Log size at which the writer checkpoints completely and starts the log over from its
  // beginning (commits wait for that one checkpoint): the bound of the log file.
  int restartCheckpointPages = 8000;  // 32 MiB
  // A serving instance holds PATH.lock (flock) for as long as it runs, so that a second server
  // on the same file refuses to start: its replay guard, budgets and ranking would diverge.
  // Admin commands leave it off: they may run next to a server.
  bool serverLock = false;
};

class SqliteStore final : public RankStore {
 public:
  // Opens (creating when missing) the database; throws std::runtime_error when it cannot.
  explicit SqliteStore(const std::string& path, SqliteOptions options = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  void SubmitAsync(Submission s, SubmitDone done) override;
  std::optional<RankView> Rank(const std::string& userId) override;
  bool RanksFromMemory() const override { return true; }
  bool LimitPlayersInStore(const RateLimit& limit) override;
  bool Healthy() override { return healthy_.load(std::memory_order_relaxed); }
  std::uint64_t KnownPlayerCount() override { return players_.load(std::memory_order_relaxed); }
  std::uint64_t PlayerCount() override { return KnownPlayerCount(); }
  bool SetHidden(const std::string& userId, bool hidden) override;
  bool Delete(const std::string& userId) override;
  std::vector<PlayerRecord> Export() override;
  std::optional<std::uint64_t> Rebuild() override;

  bool Import(const std::vector<PlayerRecord>& players) override;
  // Reads the database afresh and compares it with the in-memory index; true when they agree.
  bool IndexAgreesWithDatabase();
  // Checks the database for admin changes by other processes now (the writer does it each
  // second, which doubles as the store's health check); false when the database did not answer.
  bool PollAdminEvents();

 private:
  struct Pending {
    Submission submission;
    SubmitDone done;
  };
  struct Db;

  void Open(const std::string& path);
  void WriterLoop();
  void CheckpointLoop();
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
  void CommitBatch(std::deque<Pending>& batch);
  void RestartLogIfLarge();
  void LoadIndex();
  // After a change of index_ (under its lock): the count health checks and metrics read.
  void CountPlayers() { players_.store(index_.Size(), std::memory_order_relaxed); }
  void ReloadPlayer(const std::string& userId);
  bool RecordAdminEvent(const char* userIdOrNull);
  // One admin change of a player's row in its own transaction, announced to other servers;
  // true when the statement changed a row.
  bool AdminChange(const std::string& userId, const std::function<bool(Db&)>& statement);

  int lockFd_ = -1;  // PATH.lock, held while serving
  std::unique_ptr<Db> db_;
  std::mutex writeMu_;          // the write connection and lastEvent_
  std::mutex readMu_;           // the read connection
  SharedLock indexMu_;          // index_
  RankIndex index_;
  std::int64_t lastEvent_ = 0;
  // Last accepted "ts" of deleted players (writeMu_), so that their old signed bodies stay refused.
  std::unordered_map<std::string, std::int64_t> deletedTs_;
  SqliteOptions options_;
  std::atomic<int> walPages_{0};
  std::atomic<bool> healthy_{true};        // the last commit or check succeeded
  std::atomic<std::uint64_t> players_{0};  // index_.Size()
  // Each player's submission budget; only the writer spends it, after the replay check.
  std::unique_ptr<RateLimiter> budget_;

  std::mutex queueMu_;
  std::condition_variable queueCv_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::thread writer_;

  // Checkpoints run on their own connection and thread, so that copying the log into the
  // database never holds up a commit.
  std::mutex checkpointMu_;
  std::mutex checkpointRunMu_;  // one checkpoint at a time: the writer's waits for a running one
  std::condition_variable checkpointCv_;
  bool checkpointWanted_ = false;
  bool checkpointStop_ = false;
  std::thread checkpointer_;
};

}  // namespace rankd
