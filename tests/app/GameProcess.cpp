/*
 * Starts a child with posix_spawn, follows it by polling waitpid, and picks crash and log lines
 * out of its captured output. Ended is the one place that reaps the child and records how it went;
 * Wait and the destructor go through it, while Kill and How rely on what it stored. A pid_ of -1
 * means the start failed, and such an object counts as ended.
 */
#include "tests/app/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace reef::test {

std::filesystem::path GameProcess::Binary() {
  if (const char* game = std::getenv("REEF_GAME_BINARY"); game && *game) return game;
  const char* bin = std::getenv("REEF_BIN_DIR");
  return std::filesystem::path(bin ? bin : ".") / "reefdash";
}

GameProcess::GameProcess(const std::vector<std::string>& args, std::filesystem::path output,
                         const std::filesystem::path& folder)
    : output_(std::filesystem::absolute(output)) {
  // Made absolute because the child may change folder before it executes, which would redirect a
  // relative path.
  const std::string binary = std::filesystem::absolute(Binary()).string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open above. Both streams then share one file offset and do not overwrite each
  // other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && !Ended()) {
    Kill(SIGKILL);
    // SIGKILL alone would leave a zombie; waiting reaps it.
    Wait(std::chrono::seconds(30));
  }
}

std::string GameProcess::Output() const {
  std::ifstream in(output_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool GameProcess::Ended() {
  if (pid_ <= 0) return true;
  // Once waitpid has reaped the child, the system may reuse its pid, so the stored result answers
  // from then on. Kill has the same guard.
  if (exitCode_ || signal_) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return false;
  if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
  return true;
}

bool GameProcess::Wait(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!Ended()) {
    // Tested after Ended, so even a limit of 0 checks the child once.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void GameProcess::Kill(int signal) {
  if (pid_ > 0 && !exitCode_ && !signal_) ::kill(pid_, signal);
}

// Reports the stored result, so a child that has ended still reads as "running" until Ended or
// Wait has seen it.
std::string GameProcess::How() const {
  if (exitCode_) return "exit " + std::to_string(*exitCode_);
  if (signal_) return "signal " + std::to_string(*signal_);
  return "running";
}

std::vector<std::string> CrashReports(const std::string& output) {
  std::vector<std::string> found;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos ||
        line.find("terminate called") != std::string::npos || line.find("Assertion") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

std::vector<std::string> LogLines(const std::string& output, std::string_view level) {
  // With level "warn", the line "[12:00] [warn] low disk" yields "low disk".
  const std::string tag = "] [" + std::string(level) + "] ";
  std::vector<std::string> found;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    auto at = line.find(tag);
    if (at != std::string::npos) found.push_back(line.substr(at + tag.size()));
  }
  return found;
}

}  // namespace reef::test
