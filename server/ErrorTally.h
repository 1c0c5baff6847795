#pragma once
// Error lines of a failing dependency, at most one a second: the first error is logged at once,
// the ones after it within the second are counted and logged as one line with the count and the
// last message. RedisStore uses it so that an outage under load logs a few lines, not one per
// request. Thread-safe; a clock can be given for tests.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace rankd {

class ErrorTally {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic
  explicit ErrorTally(std::string what, Clock clock = {});

  // One error: logged now when none was logged in the last second, else counted.
  void Note(const std::string& message);
  // Logs what was counted once its second has passed (a periodic caller keeps it current).
  void Flush();

 private:
  void FlushLocked(double now);

  std::string what_;
  Clock clock_;
  std::mutex mu_;
  double lastLogged_ = -1e300;
  std::uint64_t counted_ = 0;
  std::string lastMessage_;
};

}  // namespace rankd
