/*
 * Refills token buckets lazily: Take brings a bucket up to date from the time passed since its
 * last use, then spends a token or returns the wait. A key's hash picks its shard, whose mutex
 * guards the map and the sweep time. Take also runs Sweep once more than a period has passed since
 * the last one.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace rankd {

std::optional<RateLimit> RateLimit::Parse(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view s) -> std::optional<std::uint64_t> {
    std::uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v == 0) return std::nullopt;
    return v;
  };
  const auto n = number(text.substr(0, slash));
  const auto s = number(text.substr(slash + 1));
  if (!n || !s) return std::nullopt;
  return RateLimit{static_cast<double>(*n), static_cast<double>(*s)};
}

std::int64_t RateLimiter::Take(std::string_view key, double now) {
  const double rate = limit_.burst / limit_.periodSeconds;
  Shard& shard = shards_[std::hash<std::string_view>{}(key) % shards_.size()];
  std::lock_guard lock(shard.mu);
  if (now - shard.lastSweep > limit_.periodSeconds) Sweep(shard, now);
  auto it = shard.buckets.find(std::string(key));
  if (it == shard.buckets.end()) {
    it = shard.buckets.emplace(std::string(key), Bucket{limit_.burst, now}).first;
  }
  Bucket& b = it->second;
  // At 30/120 the rate is 0.25 per second, so 2 tokens become 4 after 8 seconds. A now behind
  // updated, from threads racing to the lock, adds nothing.
  b.tokens = std::min(limit_.burst, b.tokens + std::max(0.0, now - b.updated) * rate);
  b.updated = std::max(b.updated, now);
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return 0;
  }
  // With 0.2 tokens left at that rate, 0.8 / 0.25 = 3.2 gives 4 seconds.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1.0 - b.tokens) / rate)));
}

void RateLimiter::Sweep(Shard& shard, double now) {
  const double rate = limit_.burst / limit_.periodSeconds;
  std::erase_if(shard.buckets, [&](const auto& kv) {
    return kv.second.tokens + (now - kv.second.updated) * rate >= limit_.burst;
  });
  shard.lastSweep = now;
}

std::size_t RateLimiter::TrackedKeys() {
  std::size_t n = 0;
  for (Shard& s : shards_) {
    std::lock_guard lock(s.mu);
    n += s.buckets.size();
  }
  return n;
}

}  // namespace rankd
