#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Random.h"

namespace {

TEST(Event, CallsInSubscriptionOrderAndSurvivesUnsubscribeWhileRaising) {
  engine::Event<int> ev;
  std::vector<int> calls;
  engine::EventToken second = 0;
  ev.Subscribe([&](int v) { calls.push_back(10 + v); ev.Unsubscribe(second); });
  second = ev.Subscribe([&](int v) { calls.push_back(20 + v); });
  ev.Subscribe([&](int v) {
    calls.push_back(30 + v);
    ev.Subscribe([&](int w) { calls.push_back(40 + w); });  // next raise only
  });
  ev.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{11, 31}));
  calls.clear();
  ev.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{12, 32, 42}));
}

TEST(Event, HandlerMayUnsubscribeItself) {
  engine::Event<> ev;
  int n = 0;
  engine::EventToken t = 0;
  t = ev.Subscribe([&] { ++n; ev.Unsubscribe(t); });
  ev.Raise();
  ev.Raise();
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ev.Count(), 0u);
}

TEST(Random, RangesHoldTheirBounds) {
  engine::Random::Seed(7);
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  EXPECT_EQ(engine::Random::Range(5, 3), 5);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = engine::Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawLow |= v == 0;
    sawHigh |= v == 2;
    float f = engine::Random::Value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    ASSERT_LE(engine::Random::InsideUnitSphere().SqrLength(), 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace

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
