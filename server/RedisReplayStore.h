#pragma once
// The replay store on Redis, beside the bests' keys and under the same prefix, so that every
// instance on one Redis shares the claims, the replays with their states and the seeds taken.
// Each change is one Lua script, so that instances stay consistent. OpenReplayStore makes it for a
// Redis store; the keys are listed in server/README.md.
#include <hiredis/hiredis.h>

#include <memory>
#include <mutex>
#include <string>

#include "server/ErrorTally.h"
#include "server/ReplayStore.h"

namespace rankd {

class RedisReplayStore final : public ReplayStore {
 public:
  RedisReplayStore(std::string host, int port, std::string key);
  ~RedisReplayStore() override;
  RedisReplayStore(const RedisReplayStore&) = delete;
  RedisReplayStore& operator=(const RedisReplayStore&) = delete;

  SubmitOutcome HoldClaim(const Submission& s) override;
  std::optional<Submission> Claim(const std::string& userId) override;
  UploadOutcome StoreUpload(const StoredReplay& r, bool busy = false) override;
  bool SetState(const std::string& userId, ReplayState state, const std::string& reason) override;
  std::optional<StoredReplay> Get(const std::string& userId) override;
  std::vector<StoredReplay> List(ReplayState state, bool withBytes = false) override;
  bool TakeForVerification(const std::string& userId, std::chrono::milliseconds lease) override;
  std::vector<std::uint32_t> VerifiedTimes(const std::vector<std::string>& userIds) override;

 private:
  using ReplyPtr = std::unique_ptr<redisReply, void (*)(void*)>;
  // One command on the store's connection (made again after a failure); null on failure.
  ReplyPtr Command(const std::vector<std::string>& args);
  std::optional<StoredReplay> Read(const std::string& userId, bool withBytes);
  std::string Key(std::string_view name) const { return key_ + ":" + std::string(name); }
  std::string StateKey(ReplayState s) const { return Key("replays:") + std::string(StateText(s)); }

  std::string host_;
  int port_;
  std::string key_;
  std::mutex mu_;
  redisContext* ctx_ = nullptr;  // mu_
  ErrorTally errors_{"redis replay store"};
};

}  // namespace rankd
