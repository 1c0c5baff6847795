#include <gtest/gtest.h>

#include "engine/core/RingQueue.h"

namespace {

TEST(RingQueue, KeepsFirstInFirstOutAcrossWrapAndGrowth) {
  engine::RingQueue<int> q;
  int next = 0, expect = 0;
  // Interleave pushes and pops so the head wraps, then grow past the first capacity.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 12; ++i) q.push_back(next++);
    for (int i = 0; i < 9; ++i) {
      ASSERT_EQ(q.front(), expect++);
      q.pop_front();
    }
  }
  EXPECT_EQ(q.size(), 15u);
  while (!q.empty()) {
    ASSERT_EQ(q.front(), expect++);
    q.pop_front();
  }
  EXPECT_EQ(expect, next);
}

}  // namespace
