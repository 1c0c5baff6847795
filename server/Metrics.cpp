/*
 * Counts finished requests in relaxed atomics and prints them as Prometheus text. Record may run
 * on several threads while Render reads, since each counter stands alone; a scrape can therefore
 * catch one request in some counters and not yet in others. Latencies are stored one bucket per
 * request and summed up only when rendered.
 */
#include "server/Metrics.h"

#include <fmt/format.h>

namespace rankd {

void Metrics::Record(Command cmd, Rejection rejection, double seconds) {
  const bool ok = rejection == Rejection::None;
  requests_[static_cast<std::size_t>(cmd)][ok ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
  if (!ok) rejections_[static_cast<std::size_t>(rejection)].fetch_add(1, std::memory_order_relaxed);
  // Finds the first bound not below the duration, so a value equal to a bound belongs to it, as
  // "le" demands. 0.0003 s passes 0.0001 and 0.00025 and lands in index 2 (0.0005); anything above
  // 1.0 s ends in the extra slot 12.
  std::size_t b = 0;
  while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
  const auto c = static_cast<std::size_t>(cmd);
  latency_[c][b].fetch_add(1, std::memory_order_relaxed);
  // The sum is kept as whole nanoseconds so that an integer fetch_add is enough; Render divides it
  // back to seconds.
  latencySumNanos_[c].fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
}

std::uint64_t Metrics::Requests(Command cmd, bool ok) const {
  return requests_[static_cast<std::size_t>(cmd)][ok ? 1 : 0].load(std::memory_order_relaxed);
}

std::uint64_t Metrics::Rejections(Rejection r) const {
  return rejections_[static_cast<std::size_t>(r)].load(std::memory_order_relaxed);
}

std::string Metrics::Render(std::uint64_t playersStored) const {
  std::string out;
  auto add = [&out]<typename... Args>(fmt::format_string<Args...> f, Args&&... args) {
    fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
  };
  add("# HELP rankd_requests_total Ranking requests by command and result.\n");
  add("# TYPE rankd_requests_total counter\n");
  for (std::size_t c = 0; c < kCommands; ++c) {
    add("rankd_requests_total{{cmd=\"{}\",result=\"ok\"}} {}\n", CommandText(static_cast<Command>(c)),
        requests_[c][1].load(std::memory_order_relaxed));
    add("rankd_requests_total{{cmd=\"{}\",result=\"error\"}} {}\n", CommandText(static_cast<Command>(c)),
        requests_[c][0].load(std::memory_order_relaxed));
  }
  add("# HELP rankd_rejections_total Refused requests by reason.\n");
  add("# TYPE rankd_rejections_total counter\n");
  for (std::size_t r = 1; r < kRejectionCount; ++r) {
    add("rankd_rejections_total{{reason=\"{}\"}} {}\n", kRejections[r].label,
        rejections_[r].load(std::memory_order_relaxed));
  }
  add("# HELP rankd_request_duration_seconds Time from a received body to its reply, by command.\n");
  add("# TYPE rankd_request_duration_seconds histogram\n");
  for (std::size_t c = 0; c < kCommands; ++c) {
    const std::string_view label = CommandText(static_cast<Command>(c));
    // Prometheus buckets include all smaller ones: stored counts 3, 2, 0 are printed as 3, 5, 5.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kBuckets.size(); ++b) {
      cumulative += latency_[c][b].load(std::memory_order_relaxed);
      add("rankd_request_duration_seconds_bucket{{cmd=\"{}\",le=\"{}\"}} {}\n", label, kBuckets[b],
          cumulative);
    }
    cumulative += latency_[c][kBuckets.size()].load(std::memory_order_relaxed);
    add("rankd_request_duration_seconds_bucket{{cmd=\"{}\",le=\"+Inf\"}} {}\n", label, cumulative);
    add("rankd_request_duration_seconds_sum{{cmd=\"{}\"}} {}\n", label,
        static_cast<double>(latencySumNanos_[c].load(std::memory_order_relaxed)) / 1e9);
    // Reuses the +Inf total rather than a separate counter, so the two agree even while requests
    // are being recorded.
    add("rankd_request_duration_seconds_count{{cmd=\"{}\"}} {}\n", label, cumulative);
  }
  add("# HELP rankd_players Players stored.\n");
  add("# TYPE rankd_players gauge\n");
  add("rankd_players {}\n", playersStored);
  return out;
}

}  // namespace rankd
