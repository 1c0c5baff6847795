#pragma once
// FramePacer: holds frames to a target rate by sleeping to each frame's absolute deadline on the
// monotonic clock (never spinning on it), so the time a frame took is not added to its wait and
// the main thread uses no CPU while it waits. The window driver waits on it after each frame.
#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Returns when the next frame at `fps` frames per second is due (the first call starts the
  // count). A frame more than one period late starts the count again, so that a stall is not
  // followed by a burst of frames. fps <= 0: returns at once.
  void Wait(int fps);
  // Forgets the deadline: the next Wait starts the count again.
  void Reset() { next_ = {}; }
  // The deadline the last Wait slept to.
  Clock::time_point Deadline() const { return next_; }

  // Sleeps until `deadline` (monotonic clock, absolute), through signals.
  static void SleepUntil(Clock::time_point deadline);

 private:
  Clock::time_point next_{};
  int fps_ = 0;
};

}  // namespace engine
