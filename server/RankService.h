#pragma once
// The ranking protocol without its transport: takes one request body and the client's address,
// checks rate limits, form and signature, asks the store and writes the reply. HttpServer calls
// it from its I/O threads and gets the reply through a callback: checks run at once, a
// submission is answered once the store has made it durable, a ranking from the store's memory
// at once or, for a store across the network, from a small worker pool. Tests and benchmarks
// may call it directly and wait.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/Metrics.h"
#include "server/RankStore.h"
#include "server/RateLimiter.h"
#include "server/RequestParser.h"
#include "server/WorkerPool.h"

namespace rankd {

struct ServiceOptions {
  ParseLimits limits;
  RateLimit perPlayer{30, 120};
  RateLimit perAddress{600, 120};
  std::int64_t maxClockSkewMs = 300'000;
  // Largest body of any command but "102" (whose body the transport bounds); 0: not checked here.
  std::size_t maxBodyBytes = 0;
};

class VerifiedRanking;

struct Reply {
  int status = 200;
  std::string body;
  std::int64_t retryAfterSeconds = 0;  // for 429
  Rejection rejection = Rejection::None;
  Command command = Command::Other;  // the request's, once the service parsed it
};

class RankService {
 public:
  using WallClock = std::function<std::int64_t()>;  // Unix time in milliseconds

  using Done = std::function<void(Reply)>;

  // With `verified`, bests wait for their replay ("102") and replays are served ("103").
  RankService(RankStore& store, ServiceOptions options, WallClock clock = {},
              VerifiedRanking* verified = nullptr);
  ~RankService();
  RankService(const RankService&) = delete;
  RankService& operator=(const RankService&) = delete;

  // Answers one request body. done runs exactly once: on this thread, or later on a thread of
  // the store or of the worker pool; it must be quick and must not throw. A failure inside the
  // service is logged and answered 500 like every other refusal.
  void HandleAsync(std::string_view body, std::string_view address, Done done);
  // The same, waiting for the reply.
  Reply Handle(std::string_view body, std::string_view address);
  // Waits until every request handed in has had its reply (the transport calls it before it
  // goes, so that no reply comes back to it afterwards); false when limit passed first.
  bool WaitIdle(std::chrono::milliseconds limit);
  // Requests handed in and not answered yet.
  int InFlight();
  // A refusal decided outside Handle (wrong path, method, oversize body): counted and written.
  Reply Refuse(Rejection r, std::int64_t retryAfterSeconds = 0);
  // Spends one request of the address's rate for a request outside Handle (metrics on the public
  // address); 0 when allowed, else the seconds to wait.
  std::int64_t TakeAddressToken(std::string_view address);

  // Both from memory (the store's last check and count): cheap enough for the I/O threads.
  bool Healthy() { return store_.Healthy(); }
  std::string RenderMetrics() { return metrics_.Render(store_.KnownPlayerCount()); }
  const Metrics& GetMetrics() const { return metrics_; }
  // The transport wrote a reply, `seconds` after it read the request whole.
  void RecordReply(Command cmd, double seconds) { metrics_.RecordReply(cmd, seconds); }

  static std::string ErrorBody(Rejection r);
  // With `replay` (one flag a row: whether "103" serves its run), the verified ranking's rows
  // carry userId and replay.
  static std::string RankBody(const RankView& view, const std::vector<bool>* replay = nullptr);

 private:
  struct Call;
  void Start(std::string_view body, std::string_view address, const std::shared_ptr<Call>& call);
  void Process(std::string_view body, std::string_view address, const std::shared_ptr<Call>& call);
  void Finish(Call& call, Reply reply);
  void FinishFailed(Call& call, const char* what);
  Reply RankReply(const std::string& userId);
  Reply SubmitReply(SubmitOutcome outcome, std::int64_t retryAfterSeconds);
  // "100" under verification, "102" and "103", once form and signature are checked.
  void ProcessVerified(ParsedRequest req, std::int64_t nowMs, const std::shared_ptr<Call>& call);

  RankStore& store_;
  VerifiedRanking* verified_;
  ServiceOptions options_;
  WallClock clock_;
  RateLimiter perPlayer_;
  RateLimiter perAddress_;
  bool playersLimitedInStore_ = false;
  Metrics metrics_;
  std::mutex idleMu_;
  std::condition_variable idleCv_;
  int inFlight_ = 0;  // idleMu_
  std::unique_ptr<WorkerPool> readers_;  // last: joined first
};

}  // namespace rankd
