#pragma once
// Runs the game's own verifier (`BIN --verify FILE`) on uploaded replays in worker processes,
// each under limits (CPU seconds, memory, open files, no network where the system allows it,
// killed past a deadline), from threads of its own so that the I/O threads never wait on it.
// RankService hands it replays; a crash or time-out of a worker is a refusal, never the server's.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "server/WorkerPool.h"

namespace rankd {

struct VerifierOptions {
  std::string binary;                 // the game, run as `binary --verify FILE`
  int workers = 2;                    // processes at once
  int cpuSeconds = 10;                // RLIMIT_CPU of one verification
  std::uint64_t memoryBytes = 1ull << 30;  // RLIMIT_AS of one verification (0: no limit)
  std::chrono::milliseconds deadline{15'000};  // wall clock, then SIGKILL
};

struct VerifierVerdict {
  enum Kind { Matches, Differs, Refused, Unverifiable, Failed } kind = Failed;
  std::uint32_t seconds = 0;  // the re-run's result (Matches, Differs)
  std::uint32_t points = 0;
  std::string reason;         // in words, for everything but Matches
};

class VerifierPool {
 public:
  explicit VerifierPool(VerifierOptions options);
  ~VerifierPool();

  using Done = std::function<void(VerifierVerdict)>;
  // Verifies the replay file `bytes` on a worker thread; done runs there.
  void Post(std::string bytes, Done done);
  // The same, on the calling thread.
  VerifierVerdict Run(const std::string& bytes) const;
  bool NetworkIsolated() const { return isolated_; }
  // Verifications queued from now on end at once as Failed ("stopping").
  void Stop() { stopping_ = true; }

 private:
  VerifierOptions options_;
  bool isolated_ = false;
  std::atomic<bool> stopping_{false};
  WorkerPool pool_;
};

// Reads the verifier's one JSON line.
VerifierVerdict ParseVerifierOutput(const std::string& line, int exitStatus);

}  // namespace rankd
