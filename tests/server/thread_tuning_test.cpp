// The store's writer, which answers every submission after its commit, asks the kernel for short
// time slices: under load the I/O threads keep every core busy, and a writer left with the
// default slice waited behind them after each commit. Found by its thread name, on both stores.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "RankdTestSupport.h"
#include "server/HttpServer.h"
#include "server/ThreadTuning.h"

namespace rankd::test {
namespace {

using std::chrono::microseconds;

// Thread ids of this process whose name is `name`.
std::vector<int> ThreadsNamed(const std::string& name) {
  std::vector<int> ids;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ids.push_back(std::stoi(task.path().filename().string()));
  }
  return ids;
}

class WriterThreadTest : public testing::TestWithParam<std::string> {};

TEST_P(WriterThreadTest, RunsInShortSlices) {
  if (TimeSlice() == microseconds(0)) GTEST_SKIP() << "the kernel reports no time slices (before 6.12)";
  auto store = MakeStore(GetParam());
  if (!store) GTEST_SKIP() << "redis-server is not installed";
  std::vector<int> writers;
  ASSERT_TRUE(Eventually([&] {
    writers = ThreadsNamed("rankd-writer");
    return !writers.empty();
  }));
  for (int tid : writers) {
    EXPECT_LE(TimeSlice(tid), microseconds(100)) << "thread " << tid;
    // Nothing else changes: this thread keeps the kernel's default.
    EXPECT_GT(TimeSlice(), TimeSlice(tid));
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, WriterThreadTest, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// The I/O threads leave two of the cores the process may use (taskset, a container's cpuset) to
// the store's writer and its checkpoints; counting the machine's cores instead gave a server
// pinned to four cores four I/O threads, and its writer waited behind them after every commit.
TEST(IoThreadsTest, DefaultLeavesTheStoreTwoOfTheAllowedCores) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  }
  const struct {
    int allowed, threads;
  } cases[] = {{1, 1}, {3, 1}, {4, 2}, {5, 3}, {8, 4}};
  for (const auto& c : cases) {
    if (c.allowed > static_cast<int>(cpus.size())) continue;
    int threads = 0;
    std::thread([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (int i = 0; i < c.allowed; ++i) CPU_SET(cpus[i], &some);
      ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
      HttpOptions options;
      options.fixedReply = true;
      threads = HttpServer(nullptr, options).Threads();
    }).join();
    EXPECT_EQ(threads, c.threads) << c.allowed << " cores allowed";
  }
}

}  // namespace
}  // namespace rankd::test
