#pragma once
// GameProcess: the reefdash binary started as a child process for the tests that must watch the
// game from outside (killed at a random moment, booted on a damaged installation). Its console
// output (the log and any sanitizer report) goes to a file the test reads while it runs.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace reef::test {

class GameProcess {
 public:
  // The game binary of this build ($REEF_BIN_DIR/reefdash), or $REEF_GAME_BINARY when set
  // (for example a release build of the game under the sanitized test).
  static std::filesystem::path Binary();

  // Starts the binary with these arguments; its stdout and stderr go to `output`. It runs in
  // `folder` when one is given (else in the test's own working folder).
  GameProcess(const std::vector<std::string>& args, std::filesystem::path output, const std::filesystem::path& folder = {});
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  // Kills and reaps a child that is still running.
  ~GameProcess();

  bool Started() const { return pid_ > 0; }
  // Everything the game has written so far.
  std::string Output() const;
  // True once the child has ended (reaped); never blocks.
  bool Ended();
  // Waits until the child ends or the time is up; false when it is still running.
  bool Wait(std::chrono::milliseconds limit);
  void Kill(int signal);

  // After the end: the exit status, or the signal that ended it.
  std::optional<int> ExitCode() const { return exitCode_; }
  std::optional<int> Signal() const { return signal_; }
  // "exit 0", "signal 9", "running".
  std::string How() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
  std::optional<int> exitCode_;
  std::optional<int> signal_;
};

// Sanitizer reports, aborts and the log's error lines found in a game's output (empty: none).
std::vector<std::string> CrashReports(const std::string& output);
std::vector<std::string> LogLines(const std::string& output, std::string_view level);

}  // namespace reef::test
