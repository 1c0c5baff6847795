#pragma once
// The ranking protocol without its transport: takes one request body and the client's address,
// checks rate limits, form and signature, asks the store and writes the reply. HttpServer calls
// it from its worker threads; tests and benchmarks call it directly.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/Metrics.h"
#include "server/RankStore.h"
#include "server/RateLimiter.h"
#include "server/RequestParser.h"

namespace rankd {

struct ServiceOptions {
  ParseLimits limits;
  RateLimit perPlayer{30, 120};
  RateLimit perAddress{600, 120};
  std::int64_t maxClockSkewMs = 300'000;
};

struct Reply {
  int status = 200;
  std::string body;
  std::int64_t retryAfterSeconds = 0;  // for 429
  Rejection rejection = Rejection::None;
};

class RankService {
 public:
  using WallClock = std::function<std::int64_t()>;  // Unix time in milliseconds

  RankService(RankStore& store, ServiceOptions options, WallClock clock = {});

  Reply Handle(std::string_view body, std::string_view address);
  // A refusal decided outside Handle (wrong path, method, oversize body): counted and written.
  Reply Refuse(Rejection r);

  bool Healthy() { return store_.Healthy(); }
  std::string RenderMetrics() { return metrics_.Render(store_.PlayerCount()); }
  const Metrics& GetMetrics() const { return metrics_; }

  static std::string ErrorBody(Rejection r);
  static std::string RankBody(const RankView& view);

 private:
  Reply Process(std::string_view body, std::string_view address, Command& cmd);

  RankStore& store_;
  ServiceOptions options_;
  WallClock clock_;
  RateLimiter perPlayer_;
  RateLimiter perAddress_;
  Metrics metrics_;
};

}  // namespace rankd
