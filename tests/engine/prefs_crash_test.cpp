// Crash safety of the preference store: a writer process is killed at random moments; every
// time, the store must open, authenticate and hold a complete state at least as new as the last
// write the writer acknowledged.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/SecurePrefs.h"
#include "prefs_fixture.h"

using engine::SecurePrefs;
using namespace prefs_test;

namespace {

// Write number w leaves a = ceil(w / 2) and b = floor(w / 2): the state names the last write
// it holds (a + b) and is complete only when a == b or a == b + 1.
struct WriterState {
  int a = 0;
  int b = 0;
  int Writes() const { return a + b; }
  bool Complete() const { return a == b || a == b + 1; }
};

WriterState ReadState(const SecurePrefs& prefs) {
  std::string b = prefs.GetString("b", "0");
  return {prefs.GetInt("a"), std::stoi(b)};
}

// The child: continues the sequence from what the store holds, acknowledging each write.
[[noreturn]] void RunWriter(const fs::path& path, int ackFd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  SecurePrefs prefs(path);
  int w = ReadState(prefs).Writes();
  for (int n = 0; n < 200000; ++n) {
    ++w;
    // The string's length varies so that the file's size changes from write to write.
    bool ok = w % 2 == 1 ? prefs.SetInt("a", (w + 1) / 2)
                         : prefs.SetString("b", std::to_string(w / 2) + std::string(w % 97, '.'));
    if (!ok) ::_exit(3);
    if (::write(ackFd, &w, sizeof w) != sizeof w) ::_exit(4);
  }
  ::_exit(0);
}

// Reads acknowledgements until the pipe is closed; answers the last one (or `last`).
int DrainAcks(int fd, int last) {
  int w = 0;
  while (::read(fd, &w, sizeof w) == sizeof w) last = w;
  return last;
}

TEST(PrefsCrashSafety, AKilledWriterLeavesACompleteStateNoOlderThanItsLastAcknowledgedWrite) {
  TempDir dir;
  const fs::path path = dir / "prefs.bin";
  {
    SecurePrefs prefs(path);  // creates the per-install key the writers use
    ASSERT_TRUE(prefs.SetString("pad", std::string(4096, 'p')));
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  std::bernoulli_distribution killWhileOpening(0.15);

  // At least 100 rounds, and on until enough kills landed after writes and enough writes were
  // acknowledged: a loaded disk manages fewer writes per round, so it takes more rounds there.
  constexpr int kRounds = 100, kMaxRounds = 2000;
  int acknowledged = 0;
  int killsAfterWrites = 0;
  for (int round = 0; round < kRounds || killsAfterWrites <= 50 || acknowledged <= 100; ++round) {
    ASSERT_LT(round, kMaxRounds) << "the writer hardly got a write done: " << acknowledged << " in "
                                 << killsAfterWrites << " rounds that waited for one";
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      RunWriter(path, fds[1]);
    }
    ::close(fds[1]);

    if (!killWhileOpening(rng)) {
      // Wait for the first acknowledged write (bounded, so a broken writer fails the test).
      pollfd p{fds[0], POLLIN, 0};
      int ready = ::poll(&p, 1, 20000);
      if (ready == 1) {
        int w = 0;
        if (::read(fds[0], &w, sizeof w) == sizeof w) acknowledged = w;
        ++killsAfterWrites;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    acknowledged = DrainAcks(fds[0], acknowledged);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself with status " << status;

    LogCapture log;
    SecurePrefs prefs(path);
    ASSERT_TRUE(prefs.Persistent());
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.All();
    ASSERT_TRUE(dir.Names("prefs.bin.corrupt-").empty());
    ASSERT_EQ(prefs.GetString("pad"), std::string(4096, 'p'));
    WriterState state = ReadState(prefs);
    ASSERT_TRUE(state.Complete()) << "a=" << state.a << " b=" << state.b;
    // At most the one write in flight at the kill can be newer than the last acknowledgement.
    ASSERT_GE(state.Writes(), acknowledged);
    ASSERT_LE(state.Writes(), acknowledged + 1);
    acknowledged = state.Writes();
  }
}

}  // namespace
