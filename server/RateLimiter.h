#pragma once
// Token buckets by key (a player id or a client address): each key may spend `burst` requests
// at once and gets them back at burst/period per second. Thread-safe; buckets that have filled up
// again are forgotten, so memory follows the keys that were active during the last period.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankd {

struct RateLimit {
  double burst = 30;
  double periodSeconds = 120;
  // "N/SECONDS", for example "30/120"; nullopt when malformed or not positive.
  static std::optional<RateLimit> Parse(std::string_view text);
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit) : limit_(limit) {}

  // Takes one token for key at time nowSeconds (a monotonic clock). 0 when allowed, otherwise
  // the whole seconds to wait before a token is back (at least 1).
  std::int64_t Take(std::string_view key, double nowSeconds);

  std::size_t TrackedKeys();

 private:
  struct Bucket {
    double tokens;
    double updated;
  };
  struct Shard {
    std::mutex mu;
    std::unordered_map<std::string, Bucket> buckets;
    double lastSweep = 0;
  };
  void Sweep(Shard& shard, double now);

  RateLimit limit_;
  std::array<Shard, 16> shards_;
};

}  // namespace rankd
