#pragma once
// RunTrace: a per-frame account of a run for telling a live run from its playback, written when
// the setting "replay.trace" names a file (nothing otherwise): one line per frame of the run with
// the step, the steering, the fish's place and its near-miss sensors, plus the near misses and
// the crash as they happen. Two traces of the same run (live and played back) differ first in the
// frame where the runs part. Owned by RunReplay.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace reef {

class RunTrace {
 public:
  // Opens the file the setting names (appending: a session's runs follow each other).
  void Open();
  bool On() const { return file_ != nullptr; }

  void RunStarted(std::uint64_t seed, bool playback);
  // Frame k of the run: its step and the state it begins in.
  void Frame(std::int64_t k, std::int64_t stepMicros);
  void Steering(std::int64_t k, std::int32_t x, std::int32_t y);
  void Event(std::int64_t k, std::string_view what);

 private:
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Close> file_;
};

}  // namespace reef
