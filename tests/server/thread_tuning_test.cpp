// The store's writer, which answers every submission after its commit, asks the kernel for short
// time slices: under load the I/O threads keep every core busy, and a writer left with the
// default slice waited behind them after each commit. Found by its thread name, on both stores.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RankdTestSupport.h"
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

}  // namespace
}  // namespace rankd::test
