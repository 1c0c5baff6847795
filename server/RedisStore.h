#pragma once
// The shared store for several server instances: Redis, with the visible ranking in a sorted set
// scored clearTime * 2^32 + (2^32 - 1 - seq) so that equal times keep first-reached order, the
// hidden players in a second sorted set, and nicknames, first-reached (seq:ms) and last "ts" in
// hashes. Changes run as Lua scripts, so they are atomic across instances; so are each player's
// submission budget (a token bucket on Redis's clock) and the last accepted "ts", which makes
// several servers on one Redis behave as one. Submissions go to one writer thread that sends
// all waiting ones in one pipeline (Redis writes them with one fsync). Redis must run with AOF
// (appendonly yes, appendfsync always) for a reply to mean the best is durable.
#include <hiredis/hiredis.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/ErrorTally.h"
#include "server/RankStore.h"

namespace rankd {

class RedisStore final : public RankStore {
 public:
  // Connects once to check the address; throws std::runtime_error when Redis does not answer.
  RedisStore(std::string host, int port, std::string key, int poolSize = 32);
  ~RedisStore() override;

  void SubmitAsync(Submission s, SubmitDone done) override;
  std::optional<RankView> Rank(const std::string& userId) override;
  bool LimitPlayersInStore(const RateLimit& limit) override;
  bool Healthy() override { return healthy_.load(std::memory_order_relaxed); }
  std::uint64_t KnownPlayerCount() override { return knownPlayers_.load(std::memory_order_relaxed); }
  std::uint64_t PlayerCount() override;
  bool SetHidden(const std::string& userId, bool hidden) override;
  bool Delete(const std::string& userId) override;
  std::vector<PlayerRecord> Export() override;
  std::optional<std::uint64_t> Rebuild() override;

  bool Import(const std::vector<PlayerRecord>& players) override;
  // Removes every key of this store (tests).
  bool Clear();

  static double Score(std::uint32_t clearTime, std::uint64_t seq);
  static std::uint32_t ClearTimeOfScore(double score);
  static std::uint64_t SeqOfScore(double score);

 private:
  struct Conn;
  struct Lease;
  using ReplyPtr = std::unique_ptr<redisReply, void (*)(void*)>;

  struct Pending {
    Submission submission;
    SubmitDone done;
  };
  void WriterLoop();
  void SendBatch(std::deque<Pending>& batch);
  // Pipelines EVALSHA of the submissions `which` and reads every reply, each for its own
  // request; the replies come back in that order, null where the connection broke first.
  std::vector<ReplyPtr> Pipeline(Conn& c, const std::vector<std::vector<std::string>>& args,
                                 const std::vector<std::size_t>& which);
  // Once a second: PING and the player count on a connection of its own (health checks and
  // metrics read the result from memory), and the error tally's pending line.
  void CheckLoop();
  bool Check();
  std::vector<std::string> SubmitArgs(const Submission& s) const;

  std::unique_ptr<Conn> Connect();
  Lease Acquire();
  void Release(std::unique_ptr<Conn> c, bool healthy);
  // Runs one of the scripts by its sha, loading it again when Redis lost it.
  ReplyPtr Eval(Conn& c, int script, const std::vector<std::string>& args);
  ReplyPtr Command(Conn& c, const std::vector<std::string>& args);

  std::string host_;
  int port_;
  std::string key_;
  std::vector<std::string> keys_;  // rank, hidden, nick, reached, ts, seq
  std::size_t poolSize_;
  std::mutex poolMu_;
  std::condition_variable poolCv_;
  std::vector<std::unique_ptr<Conn>> idle_;
  std::size_t open_ = 0;

  RateLimit playerLimit_{0, 1};  // burst 0: no limit kept in Redis
  std::mutex queueMu_;
  std::condition_variable queueCv_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::unique_ptr<Conn> writerConn_;  // the writer thread's own
  std::thread writer_;

  ErrorTally errors_{"redis"};
  std::atomic<bool> healthy_{true};
  std::atomic<std::uint64_t> knownPlayers_{0};
  std::unique_ptr<Conn> checkConn_;  // the check thread's own
  std::mutex checkMu_;
  std::condition_variable checkCv_;
  bool checkStop_ = false;
  std::thread checker_;
};

}  // namespace rankd
