#include "engine/platform/FramePacer.h"

#include <cerrno>
#include <thread>
#include <type_traits>

#if defined(__linux__)
#include <time.h>
#endif

namespace engine {

void FramePacer::Wait(int fps) {
  if (fps <= 0) {
    Reset();
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  const Clock::time_point now = Clock::now();
  if (next_ == Clock::time_point{} || fps != fps_) {
    next_ = now;  // the frame just drawn counts as the first
    fps_ = fps;
  }
  next_ += period;
  if (now > next_ + period) next_ = now;  // far behind: start again, no catch-up burst
  SleepUntil(next_);
}

void FramePacer::SleepUntil(Clock::time_point deadline) {
#if defined(__linux__)
  // The standard library's sleep_until turns the deadline into a relative sleep; the kernel can
  // sleep to it directly. steady_clock is CLOCK_MONOTONIC here.
  static_assert(std::is_same_v<Clock::duration, std::chrono::nanoseconds>);
  const auto ns = deadline.time_since_epoch().count();
  timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(deadline);
#endif
}

}  // namespace engine
