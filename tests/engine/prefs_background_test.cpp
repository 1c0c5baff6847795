// The preference store with background writes: nothing set is lost at a normal end, states reach
// the disk in order, a killed process leaves a complete state no older than its last flush, and
// a write that fails on the writer thread is reported, not passed off as saved.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/SecurePrefs.h"
#include "prefs_fixture.h"

using engine::SecurePrefs;
using namespace prefs_test;

namespace {

TEST(PrefsBackground, EverySetReachesTheDiskInOrderByTheEndOfTheStore) {
  TempDir dir;
  const fs::path path = dir / "prefs.bin";
  {
    SecurePrefs prefs(path, kHexKey);
    prefs.SetBackgroundWrites(true);
    ASSERT_TRUE(prefs.BackgroundWrites());
    for (int i = 1; i <= 200; ++i) {
      ASSERT_TRUE(prefs.SetInt("Point", i));
      ASSERT_TRUE(prefs.SetString("Trail", std::string(static_cast<size_t>(i % 37), 'x')));
    }
    EXPECT_TRUE(prefs.Flush());
    EXPECT_EQ(SecurePrefs(path, kHexKey).GetInt("Point"), 200);
    // Waiting states are superseded, never written after a newer one.
    EXPECT_GE(prefs.WriteCount(), 1u);
    EXPECT_LE(prefs.WriteCount(), 400u);
    prefs.SetInt("Level", 7);  // left to the end of the store
  }
  SecurePrefs reopened(path, kHexKey);
  EXPECT_EQ(reopened.GetInt("Point"), 200);
  EXPECT_EQ(reopened.GetString("Trail"), std::string(200 % 37, 'x'));
  EXPECT_EQ(reopened.GetInt("Level"), 7);
  EXPECT_TRUE(dir.Names("prefs.bin.tmp").empty());
}

TEST(PrefsBackground, TurningItOffWritesWhatWaitsAndWritesSynchronouslyAgain) {
  TempDir dir;
  const fs::path path = dir / "prefs.bin";
  SecurePrefs prefs(path, kHexKey);
  prefs.SetBackgroundWrites(true);
  prefs.SetInt("a", 1);
  prefs.SetBackgroundWrites(false);
  EXPECT_FALSE(prefs.BackgroundWrites());
  EXPECT_EQ(SecurePrefs(path, kHexKey).GetInt("a"), 1);
  const std::uint64_t before = prefs.WriteCount();
  EXPECT_TRUE(prefs.SetInt("a", 2));
  EXPECT_EQ(prefs.WriteCount(), before + 1);
  EXPECT_EQ(SecurePrefs(path, kHexKey).GetInt("a"), 2);
}

TEST(PrefsBackground, AFailedBackgroundWriteIsLoggedAndFlushSaysSo) {
  TempDir dir;
  const fs::path folder = dir / "store";
  fs::create_directories(folder);
  const fs::path path = folder / "prefs.bin";
  LogCapture log;
  {
    PermissionsBind bind;  // the writer thread starts inside: it is bound too
    SecurePrefs prefs(path, kHexKey);
    prefs.SetBackgroundWrites(true);
    ASSERT_TRUE(prefs.SetInt("Point", 1));
    ASSERT_TRUE(prefs.Flush());
    ::chmod(folder.c_str(), 0500);
    EXPECT_TRUE(prefs.SetInt("Point", 2));  // handed over; the disk refuses it later
    EXPECT_FALSE(prefs.Flush());
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "the preferences were not saved"));
    ::chmod(folder.c_str(), 0700);
    // The unchanged value is written again, because the file does not hold it.
    EXPECT_TRUE(prefs.SetInt("Point", 2));
    EXPECT_TRUE(prefs.Flush());
  }
  EXPECT_EQ(SecurePrefs(path, kHexKey).GetInt("Point"), 2);
}

// The child sets a, then b, then a … (write w leaves a = ceil(w/2), b = floor(w/2)) and flushes
// after every few writes, acknowledging the flushed count.
[[noreturn]] void RunWriter(const fs::path& path, int ackFd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  SecurePrefs prefs(path, kHexKey);
  prefs.SetBackgroundWrites(true);
  int w = prefs.GetInt("a") + prefs.GetInt("b");
  for (int n = 0; n < 200000; ++n) {
    ++w;
    if (!(w % 2 == 1 ? prefs.SetInt("a", (w + 1) / 2) : prefs.SetInt("b", w / 2))) ::_exit(3);
    if (w % 5 == 0) {
      if (!prefs.Flush()) ::_exit(5);
      if (::write(ackFd, &w, sizeof w) != sizeof w) ::_exit(4);
    }
  }
  ::_exit(0);
}

TEST(PrefsBackground, AKilledWriterLeavesACompleteStateNoOlderThanItsLastFlush) {
  TempDir dir;
  const fs::path path = dir / "prefs.bin";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 5000);
  int acknowledged = 0;
  for (int round = 0; round < 40; ++round) {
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
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    for (int w = 0; ::read(fds[0], &w, sizeof w) == sizeof w;) acknowledged = w;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    LogCapture log;
    SecurePrefs prefs(path, kHexKey);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << log.All();
    ASSERT_TRUE(dir.Names("prefs.bin.corrupt-").empty());
    int a = prefs.GetInt("a"), b = prefs.GetInt("b");
    ASSERT_TRUE(a == b || a == b + 1) << "a=" << a << " b=" << b;
    ASSERT_GE(a + b, acknowledged);
    acknowledged = a + b;
  }
  EXPECT_GT(acknowledged, 40);
}

}  // namespace
