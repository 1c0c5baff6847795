#pragma once
// The server's counters for /metrics (Prometheus text format): requests by command and result,
// rejections by reason, a latency histogram and the number of stored players. Lock-free.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "server/Command.h"
#include "server/Rejection.h"

namespace rankd {

class Metrics {
 public:
  static constexpr std::array<double, 12> kBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                   0.01,   0.025,   0.05,   0.1,   0.25,   1.0};

  void Record(Command cmd, Rejection rejection, double seconds);
  // The whole exposition; playersStored comes from the store at the time of the scrape.
  std::string Render(std::uint64_t playersStored) const;

  std::uint64_t Requests(Command cmd, bool ok) const;
  std::uint64_t Rejections(Rejection r) const;

 private:
  static constexpr std::size_t kCommands = static_cast<std::size_t>(Command::Count);
  std::array<std::array<std::atomic<std::uint64_t>, 2>, kCommands> requests_{};
  std::array<std::atomic<std::uint64_t>, kRejectionCount> rejections_{};
  std::array<std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1>, kCommands> latency_{};
  std::array<std::atomic<std::uint64_t>, kCommands> latencySumNanos_{};
};

}  // namespace rankd
