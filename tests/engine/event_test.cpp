#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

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

// A subscription keeps its handler exactly as long as it lives: reset, destroyed, moved or
// replaced, and harmless once the event itself is gone.
TEST(Event, ASubscriptionRemovesItsHandlerWhenItGoes) {
  auto ev = std::make_unique<engine::Event<>>();
  std::vector<int> calls;
  engine::Subscription first = ev->Connect([&] { calls.push_back(1); });
  {
    engine::Subscription scoped = ev->Connect([&] { calls.push_back(2); });
    ev->Raise();
  }
  ev->Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  engine::Subscription moved = std::move(first);
  EXPECT_FALSE(first);
  ev->Raise();
  EXPECT_EQ(ev->Count(), 1u);
  moved = ev->Connect([&] { calls.push_back(3); });  // the old handler leaves as it is replaced
  calls.clear();
  ev->Raise();
  EXPECT_EQ(calls, (std::vector<int>{3}));
  // Removing itself while the event is raised.
  engine::Subscription self;
  self = ev->Connect([&] {
    calls.push_back(4);
    self.Reset();
  });
  calls.clear();
  ev->Raise();
  ev->Raise();
  EXPECT_EQ(calls, (std::vector<int>{3, 4, 3}));
  ev.reset();
  moved.Reset();  // the event is gone: nothing to do, nothing touched
  EXPECT_FALSE(moved);
}

}  // namespace
