/*
 * Limits the log lines of repeated errors by holding a count and the latest message until a second
 * has passed since the last line. Note and Flush share that state under one mutex.
 */
#include "server/ErrorTally.h"

#include <chrono>

#include "engine/core/Log.h"

namespace rankd {

ErrorTally::ErrorTally(std::string what, Clock clock) : what_(std::move(what)), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
  }
}

void ErrorTally::Note(const std::string& message) {
  const double now = clock_();
  std::lock_guard lock(mu_);
  // Once errors are held, a new one joins them even after the second: errors at 0, 0.4 and 1.2 s
  // log one line at 0 and one counting 2 at 1.2.
  if (now - lastLogged_ >= 1.0 && counted_ == 0) {
    engine::Log::Error("rankd: {}: {}", what_, message);
    lastLogged_ = now;
    return;
  }
  ++counted_;
  lastMessage_ = message;
  FlushLocked(now);
}

void ErrorTally::Flush() {
  const double now = clock_();
  std::lock_guard lock(mu_);
  FlushLocked(now);
}

void ErrorTally::FlushLocked(double now) {
  if (counted_ == 0 || now - lastLogged_ < 1.0) return;
  engine::Log::Error("rankd: {}: {} more error(s) in the last second, the last: {}", what_, counted_,
                     lastMessage_);
  counted_ = 0;
  lastLogged_ = now;
}

}  // namespace rankd
