/*
 * Turns replay bytes into a verdict by writing them to a temporary file, running the configured
 * binary on that file in a forked child, and reading what it prints through a pipe. Post queues
 * this for a worker thread, which calls Run. Run gathers output until end of file or the deadline,
 * reaps the child, and only then looks at signals, exit codes and finally the JSON line, which
 * ParseVerifierOutput reads. Parallel runs share just the options and the isolation flag, which
 * stay unchanged after construction.
 */
#include "server/VerifierPool.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace rankd {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;

// In the child, before exec: a network namespace of its own (as root, or in a user namespace
// where unprivileged ones are allowed) leaves the verifier only a loopback that is down.
bool IsolateNetwork() {
  if (unshare(CLONE_NEWNET) == 0) return true;
  return unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0;
}

bool ProbeIsolation() {
  // Tried in a throwaway child, because unshare changes the calling process itself and the server
  // must keep its network. The child leaves by _exit, which skips the exit handlers and stdio
  // buffers it copied.
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(IsolateNetwork() ? 0 : 1);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Limit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

struct TempFile {
  std::string path;
  ~TempFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

VerifierVerdict ParseVerifierOutput(const std::string& line, int exitStatus) {
  VerifierVerdict v;
  const auto j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object() || !j.contains("verdict") || !j["verdict"].is_string()) {
    v.reason = exitStatus == 0 ? "the verifier said nothing readable" : "the verifier failed (exit " + std::to_string(exitStatus) + ")";
    return v;
  }
  const std::string verdict = j["verdict"].get<std::string>();
  if (j.contains("result") && j["result"].is_object()) {
    const auto& r = j["result"];
    if (r.contains("seconds") && r["seconds"].is_number_unsigned()) v.seconds = r["seconds"].get<std::uint32_t>();
    if (r.contains("points") && r["points"].is_number_unsigned()) v.points = r["points"].get<std::uint32_t>();
  }
  auto text = [&](const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
  };
  // A match counts only with exit code 0. "matches" with exit code 1 drops to the last branch and
  // stays Failed, which Run then turns into Refused.
  if (verdict == "matches" && exitStatus == 0) {
    v.kind = VerifierVerdict::Matches;
  } else if (verdict == "differs") {
    v.kind = VerifierVerdict::Differs;
    v.reason = "the re-run differs: " + text("difference");
  } else if (verdict == "refused") {
    v.reason = text("reason");
    // Another build's replay: only a verifier of that build can judge it.
    v.kind = v.reason.rfind("recorded by build ", 0) == 0 ? VerifierVerdict::Unverifiable : VerifierVerdict::Refused;
  } else {
    v.reason = "the verifier answered \"" + verdict + "\"";
  }
  return v;
}

// Members are initialised in declaration order, so the probe forks before pool_ is constructed.
VerifierPool::VerifierPool(VerifierOptions options)
    : options_(std::move(options)), isolated_(ProbeIsolation()), pool_(std::max(1, options_.workers)) {
  if (!isolated_) {
    engine::Log::Warning("rankd: verifier processes cannot get a network namespace of their own here; "
                      "they run with the server's network");
  }
}

// pool_ is declared last and so destroyed first: its queued jobs finish while options_ and
// stopping_ still exist.
VerifierPool::~VerifierPool() = default;

void VerifierPool::Post(std::string bytes, Done done) {
  pool_.Post([this, bytes = std::move(bytes), done = std::move(done)] {
    // Checked when the job starts, not when it is posted, so replays already waiting in the queue
    // also end at once after Stop.
    if (stopping_) {
      VerifierVerdict v;
      v.reason = "stopping";
      return done(std::move(v));
    }
    done(Run(bytes));
  });
}

VerifierVerdict VerifierPool::Run(const std::string& bytes) const {
  VerifierVerdict failed;
  TempFile file;
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "rankd-replay-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
      failed.reason = "cannot write the replay for the verifier";
      return failed;
    }
    file.path = name.data();
    std::size_t off = 0;
    while (off < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + off, bytes.size() - off);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) off += static_cast<std::size_t>(n);
    }
    close(fd);
    if (off != bytes.size()) {
      failed.reason = "cannot write the replay for the verifier";
      return failed;
    }
  }
  int out[2];
  // Close-on-exec keeps the pipe out of children that other workers start meanwhile; a stray write
  // end there would hold off end of file below.
  if (pipe2(out, O_CLOEXEC) != 0) {
    failed.reason = "cannot start the verifier";
    return failed;
  }
  std::string flag = "--verify";
  // Built before the fork, since allocating in the child of a multithreaded process could hang on
  // a lock another thread held.
  char* argv[] = {const_cast<char*>(options_.binary.c_str()), flag.data(), file.path.data(), nullptr};
  const bool isolate = isolated_;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    failed.reason = "cannot start the verifier";
    return failed;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    if (isolate && !IsolateNetwork()) _exit(126);
    // dup2 yields a descriptor without close-on-exec, so stdout survives execv while the original
    // pipe ends close.
    dup2(out[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    Limit(RLIMIT_CPU, static_cast<rlim_t>(options_.cpuSeconds));
    if (options_.memoryBytes) Limit(RLIMIT_AS, options_.memoryBytes);
    Limit(RLIMIT_FSIZE, 1 << 20);
    Limit(RLIMIT_CORE, 0);
    Limit(RLIMIT_NPROC, 256);
    execv(argv[0], argv);
    _exit(127);
  }
  close(out[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + options_.deadline;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 64 KiB the output is still read but dropped, so the child does not block on a full
    // pipe. With 65,000 bytes held, a read of 4,096 adds just 536.
    if (output.size() < kMaxOutput) output.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, static_cast<ssize_t>(kMaxOutput - output.size()))));
  }
  close(out[0]);
  // The negative pid reaches the whole process group, including helpers the verifier started; the
  // second kill covers a child that has not reached setpgid yet.
  if (timedOut) kill(-pid, SIGKILL), kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    failed.kind = VerifierVerdict::Refused;
    failed.reason = "the verifier took longer than " + std::to_string(options_.deadline.count()) + " ms";
    return failed;
  }
  if (WIFSIGNALED(status)) {
    failed.kind = VerifierVerdict::Refused;
    // The CPU limit can show up as either signal, because its soft and hard values are equal.
    failed.reason = WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                        ? "the verifier ran out of CPU time"
                        : "the verifier crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return failed;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The child exits with these codes when isolation or execv fails. The verdict stays Failed, not
  // Refused, because the replay was not judged.
  if (code == 126 || code == 127) {
    failed.reason = code == 127 ? "cannot run the verifier " + options_.binary : "cannot isolate the verifier";
    return failed;
  }
  // The verdict is the last line that holds a JSON object (a log line may come before it).
  std::string line;
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (output[start] == '{') line = output.substr(start, end - start);
    start = end + 1;
  }
  VerifierVerdict v = ParseVerifierOutput(line, code);
  // A non-zero exit without a usable verdict counts against the replay. Exit 3 with no JSON line
  // becomes Refused, while exit 0 with none stays Failed.
  if (v.kind == VerifierVerdict::Failed && code != 0) v.kind = VerifierVerdict::Refused;
  return v;
}

}  // namespace rankd
