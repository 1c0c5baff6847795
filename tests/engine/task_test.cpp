// Cooperative tasks: waits, nesting, stopping, ownership, exceptions.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

class Host : public engine::Behaviour {
  ENGINE_COMPONENT(Host)
};

// Records which frame a step of a task ran in.
struct Recorder {
  std::vector<std::string> steps;
  void Mark(const std::string& s) { steps.push_back(s + "@" + std::to_string(engine::Time::FrameCount())); }
};

class TaskTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  Host* host = engine.GetScene().CreateObject("host")->AddComponent<Host>();
  Recorder rec;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.1);
  }
};

// A task's frame goes back to a kept list when it ends and the next task of its size takes it.
engine::Task Probe(int value, const int** where) {
  *where = &value;  // the parameter's copy lives in the frame
  co_await engine::NextFrame{};
}

TEST_F(TaskTest, AnEndedTasksFrameIsTakenByTheNextTaskOfItsSize) {
  const int* first = nullptr;
  const int* second = nullptr;
  const int* overlapping = nullptr;
  host->StartTask(Probe(1, &first));
  host->StartTask(Probe(2, &overlapping));  // runs while the first still does: its own frame
  EXPECT_NE(first, overlapping);
  Frames(2);  // both ended
  host->StartTask(Probe(3, &second));
  EXPECT_TRUE(second == first || second == overlapping);
  EXPECT_EQ(*second, 3);
  Frames(2);
}

engine::Task NextFrames(Recorder* r) {
  r->Mark("a");
  co_await engine::NextFrame{};
  r->Mark("b");
  co_await engine::NextFrame{};
  r->Mark("c");
}

TEST_F(TaskTest, FirstStepRunsAtOnceThenOnceAFrame) {
  host->StartTask(NextFrames(&rec));
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"a@0"}));
  Frames(3);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"a@0", "b@1", "c@2"}));
  EXPECT_EQ(engine.GetScene().Tasks().Count(), 0u);
}

engine::Task Seconds(Recorder* r, float s, bool real) {
  if (real)
    co_await engine::WaitRealtime{s};
  else
    co_await engine::WaitSeconds{s};
  r->Mark("done");
}

TEST_F(TaskTest, WaitSecondsFollowsGameClockAndStandsStillAtTimeScaleZero) {
  host->StartTask(Seconds(&rec, 0.25f, false));
  Frames(2);  // 0.2 s
  EXPECT_TRUE(rec.steps.empty());
  engine::Time::SetTimeScale(0);
  Frames(10);
  EXPECT_TRUE(rec.steps.empty());
  engine::Time::SetTimeScale(1);
  Frames(1);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"done@13"}));
}

TEST_F(TaskTest, WaitRealtimeIgnoresTimeScale) {
  engine::Time::SetTimeScale(0);
  host->StartTask(Seconds(&rec, 0.25f, true));
  Frames(3);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"done@3"}));
}

TEST_F(TaskTest, WaitUntilChecksEachFrame) {
  bool flag = false;
  host->StartTask([](Recorder* r, bool* f) -> engine::Task {
    co_await engine::WaitUntil{[f] { return *f; }};
    r->Mark("go");
  }(&rec, &flag));
  Frames(3);
  EXPECT_TRUE(rec.steps.empty());
  flag = true;
  Frames(1);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"go@4"}));
}

// Renders mark the frame's render step, so the end-of-frame wait can be checked against it.
TEST_F(TaskTest, EndOfFrameResumesAfterRenderInTheSameFrame) {
  engine::Subscription render = engine.Hooks().render.Connect([this] { rec.Mark("render"); });
  engine.Frame(0.1);  // frame 1
  host->StartTask([](Recorder* r) -> engine::Task {
    co_await engine::EndOfFrame{};
    r->Mark("eof1");
    co_await engine::EndOfFrame{};
    r->Mark("eof2");
  }(&rec));
  rec.steps.clear();
  Frames(2);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"render@2", "eof1@2", "render@3", "eof2@3"}));
}

engine::Task Child(Recorder* r, bool wait) {
  r->Mark("child-start");
  if (wait) co_await engine::NextFrame{};
  r->Mark("child-end");
}

engine::Task Parent(Recorder* r, bool wait) {
  r->Mark("parent-start");
  co_await Child(r, wait);
  r->Mark("parent-after");
  co_await Child(r, false);
  r->Mark("parent-end");
}

TEST_F(TaskTest, NestedChildRunsAtOnceAndAnImmediateChildCostsNoFrame) {
  host->StartTask(Parent(&rec, false));
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@0",
                                                 "parent-after@0", "child-start@0", "child-end@0",
                                                 "parent-end@0"}));
}

TEST_F(TaskTest, NestedChildWaitParksTheParent) {
  host->StartTask(Parent(&rec, true));
  Frames(1);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@1",
                                                 "parent-after@1", "child-start@1", "child-end@1",
                                                 "parent-end@1"}));
}

// Counts live coroutine frames through a guard local to each task.
struct Alive {
  int* count;
  explicit Alive(int* c) : count(c) { ++*count; }
  ~Alive() { --*count; }
};

engine::Task GuardedChild(int* alive, Recorder* r) {
  Alive guard(alive);
  for (;;) {
    co_await engine::NextFrame{};
    r->Mark("child-tick");
  }
}

engine::Task GuardedParent(int* alive, Recorder* r) {
  Alive guard(alive);
  co_await GuardedChild(alive, r);
  r->Mark("never");
}

TEST_F(TaskTest, StoppingParentParkedInChildDestroysBothAndNeverResumes) {
  int alive = 0;
  auto handle = host->StartTask(GuardedParent(&alive, &rec));
  EXPECT_EQ(alive, 2);
  Frames(1);
  host->StopTask(handle);
  EXPECT_EQ(alive, 0);
  Frames(3);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"child-tick@1"}));
}

TEST_F(TaskTest, DeactivatingOrDestroyingTheObjectStopsTasksButDisablingDoesNot) {
  struct Case {
    const char* name;
    int action;  // 0 disable behaviour, 1 deactivate object, 2 destroy object
    bool keepsRunning;
  };
  for (const Case& c : {Case{"disable", 0, true}, Case{"deactivate", 1, false}, Case{"destroy", 2, false}}) {
    SCOPED_TRACE(c.name);
    auto* h = engine.GetScene().CreateObject(c.name)->AddComponent<Host>();
    int alive = 0;
    Recorder r;
    h->StartTask(GuardedChild(&alive, &r));
    if (c.action == 0) h->SetEnabled(false);
    if (c.action == 1) h->GetGameObject().SetActive(false);
    if (c.action == 2) engine::Destroy(&h->GetGameObject());
    Frames(2);
    EXPECT_EQ(alive, c.keepsRunning ? 1 : 0);
    EXPECT_EQ(r.steps.size(), c.keepsRunning ? 2u : (c.action == 2 ? 1u : 0u));
    if (c.action != 2) engine::Destroy(&h->GetGameObject());  // no task may outlive the locals
    Frames(1);
    EXPECT_EQ(alive, 0);
  }
}

TEST_F(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
  int alive = 0;
  auto self = std::make_shared<engine::TaskHandle>();
  *self = host->StartTask([](Host* h, std::shared_ptr<engine::TaskHandle> me, int* a, Recorder* r) -> engine::Task {
    Alive guard(a);
    co_await engine::NextFrame{};
    h->StopTask(*me);
    r->Mark("after-stop");
    co_await engine::NextFrame{};
    r->Mark("never");
  }(host, self, &alive, &rec));
  Frames(3);
  EXPECT_EQ(rec.steps, (std::vector<std::string>{"after-stop@1"}));
  EXPECT_EQ(alive, 0);
}

TEST_F(TaskTest, ExceptionIsLoggedWithTheTaskNameAndEndsOnlyThatTask) {
  engine::Log::StartCapture();
  host->StartTask([]() -> engine::Task {
    co_await engine::NextFrame{};
    throw std::runtime_error("boom");
  }(), "Exploder");
  host->StartTask(NextFrames(&rec));
  Frames(3);
  EXPECT_TRUE(engine::Log::CapturedContains("Task 'Exploder' ended by an exception: boom"));
  EXPECT_EQ(rec.steps.size(), 3u);
  engine::Log::StopCapture();
}

TEST_F(TaskTest, ChildExceptionReachesTheParent) {
  bool caught = false;
  host->StartTask([](bool* c) -> engine::Task {
    try {
      co_await []() -> engine::Task {
        co_await engine::NextFrame{};
        throw std::runtime_error("inner");
      }();
    } catch (const std::runtime_error&) {
      *c = true;
    }
  }(&caught));
  Frames(2);
  EXPECT_TRUE(caught);
}

TEST_F(TaskTest, StartingOnInactiveObjectIsRefused) {
  host->GetGameObject().SetActive(false);
  EXPECT_FALSE(host->StartTask(NextFrames(&rec)));
  EXPECT_TRUE(rec.steps.empty());
}

}  // namespace
