/*
 * Counts requests, refusals and latencies in relaxed atomics and writes them out as Prometheus
 * text. Recording does nothing but atomic additions, so threads may do it at once without a lock.
 * Render reads the same counters one by one, so a scrape under load can mix values from slightly
 * different moments.
 */
#include "server/Metrics.h"

#include <fmt/format.h>

namespace rankd {
namespace {

// Literal braces in f must be doubled, which is why the label sets below are written with two.
template <typename... Args>
void Append(std::string& out, fmt::format_string<Args...> f, Args&&... args) {
  fmt::format_to(std::back_inserter(out), f, std::forward<Args>(args)...);
}

}  // namespace

void Metrics::Latency::Add(Command cmd, double seconds) {
  // Upper bounds are inclusive: 0.0005 s stays at index 2, 0.003 s goes to index 5 (0.005), and 2
  // s passes all twelve bounds into the extra slot 12.
  std::size_t b = 0;
  while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
  const auto c = static_cast<std::size_t>(cmd);
  buckets[c][b].fetch_add(1, std::memory_order_relaxed);
  // Whole nanoseconds allow an integer addition; the fraction is cut off. seconds must not be
  // negative, as the cast to unsigned would be undefined.
  sumNanos[c].fetch_add(static_cast<std::uint64_t>(seconds * 1e9), std::memory_order_relaxed);
}

void Metrics::Latency::Render(std::string& out, std::string_view name, std::string_view help) const {
  Append(out, "# HELP {} {}\n", name, help);
  Append(out, "# TYPE {} histogram\n", name);
  for (std::size_t c = 0; c < kCommands; ++c) {
    const std::string_view label = CommandText(static_cast<Command>(c));
    // Slots hold separate counts, but the format wants running totals: 3 and 2 in the first two
    // slots print as 3 and 5.
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kBuckets.size(); ++b) {
      cumulative += buckets[c][b].load(std::memory_order_relaxed);
      Append(out, "{}_bucket{{cmd=\"{}\",le=\"{}\"}} {}\n", name, label, kBuckets[b], cumulative);
    }
    cumulative += buckets[c][kBuckets.size()].load(std::memory_order_relaxed);
    Append(out, "{}_bucket{{cmd=\"{}\",le=\"+Inf\"}} {}\n", name, label, cumulative);
    Append(out, "{}_sum{{cmd=\"{}\"}} {}\n", name, label,
        static_cast<double>(sumNanos[c].load(std::memory_order_relaxed)) / 1e9);
    // Uses the running total again, so _count equals the +Inf bucket even when Add runs during the
    // loop.
    Append(out, "{}_count{{cmd=\"{}\"}} {}\n", name, label, cumulative);
  }
}

void Metrics::Record(Command cmd, Rejection rejection, double seconds) {
  const bool ok = rejection == Rejection::None;
  requests_[static_cast<std::size_t>(cmd)][ok ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
  if (!ok) rejections_[static_cast<std::size_t>(rejection)].fetch_add(1, std::memory_order_relaxed);
  answers_.Add(cmd, seconds);
}

void Metrics::RecordReply(Command cmd, double seconds) { replies_.Add(cmd, seconds); }

std::uint64_t Metrics::Requests(Command cmd, bool ok) const {
  return requests_[static_cast<std::size_t>(cmd)][ok ? 1 : 0].load(std::memory_order_relaxed);
}

std::uint64_t Metrics::Rejections(Rejection r) const {
  return rejections_[static_cast<std::size_t>(r)].load(std::memory_order_relaxed);
}

std::string Metrics::Render(std::uint64_t playersStored) const {
  std::string out;
  Append(out, "# HELP rankd_requests_total Ranking requests by command and result.\n");
  Append(out, "# TYPE rankd_requests_total counter\n");
  for (std::size_t c = 0; c < kCommands; ++c) {
    Append(out, "rankd_requests_total{{cmd=\"{}\",result=\"ok\"}} {}\n", CommandText(static_cast<Command>(c)),
        requests_[c][1].load(std::memory_order_relaxed));
    Append(out, "rankd_requests_total{{cmd=\"{}\",result=\"error\"}} {}\n", CommandText(static_cast<Command>(c)),
        requests_[c][0].load(std::memory_order_relaxed));
  }
  Append(out, "# HELP rankd_rejections_total Refused requests by reason.\n");
  Append(out, "# TYPE rankd_rejections_total counter\n");
  // Starts at 1 because Record leaves successes out of rejections_. Labels are looked up by the
  // same index, so kRejections must follow the enum's order.
  for (std::size_t r = 1; r < kRejectionCount; ++r) {
    Append(out, "rankd_rejections_total{{reason=\"{}\"}} {}\n", kRejections[r].label,
        rejections_[r].load(std::memory_order_relaxed));
  }
  answers_.Render(out, "rankd_request_duration_seconds",
                  "Time from a received body to its reply, by command.");
  replies_.Render(out, "rankd_reply_duration_seconds",
                  "Time from a request read whole to its reply written, by command.");
  Append(out, "# HELP rankd_players Players stored.\n");
  Append(out, "# TYPE rankd_players gauge\n");
  Append(out, "rankd_players {}\n", playersStored);
  return out;
}

}  // namespace rankd
