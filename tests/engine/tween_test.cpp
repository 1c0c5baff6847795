// Tweens: curve values, both clocks, delays, kill, targets that die, several tweens on one value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenLink.h"
#include "engine/tween/TweenRunner.h"

namespace {

using engine::Ease;
using engine::Tween;
using engine::TweenClock;
using engine::Vector3;

struct EasePoint {
  Ease ease;
  const char* name;
  float t;
  float expected;
};

// Reference values worked out by hand from the textbook curve definitions.
const EasePoint kEasePoints[] = {
    {Ease::Linear, "Linear", 0.3f, 0.3f},
    {Ease::InQuad, "InQuad", 0.5f, 0.25f},
    {Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
    {Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
    {Ease::InOutQuad, "InOutQuad", 0.75f, 0.875f},
    {Ease::InCubic, "InCubic", 0.5f, 0.125f},
    {Ease::OutCubic, "OutCubic", 0.5f, 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.25f, 0.0625f},
    {Ease::InSine, "InSine", 0.5f, 0.2928932f},
    {Ease::OutSine, "OutSine", 0.5f, 0.7071068f},
    {Ease::InOutSine, "InOutSine", 0.25f, 0.1464466f},
    {Ease::InBack, "InBack", 0.5f, -0.0876975f},
    {Ease::OutBack, "OutBack", 0.5f, 1.0876975f},
    {Ease::InOutBack, "InOutBack", 0.25f, -0.0996818f},
    {Ease::InElastic, "InElastic", 0.5f, -0.015625f},
    {Ease::OutElastic, "OutElastic", 0.5f, 1.015625f},
    {Ease::InOutElastic, "InOutElastic", 0.75f, 1.0078125f},
};

TEST(Ease, KnownPointsOfEachCurve) {
  for (const EasePoint& p : kEasePoints)
    EXPECT_NEAR(engine::Evaluate(p.ease, p.t), p.expected, 1e-5f) << p.name << " at " << p.t;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsProgress) {
  for (const EasePoint& p : kEasePoints) {
    EXPECT_EQ(engine::Evaluate(p.ease, 0.0f), 0.0f) << p.name;
    EXPECT_EQ(engine::Evaluate(p.ease, 1.0f), 1.0f) << p.name;
    EXPECT_EQ(engine::Evaluate(p.ease, -0.5f), 0.0f) << p.name;
    EXPECT_EQ(engine::Evaluate(p.ease, 1.5f), 1.0f) << p.name;
  }
}

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { engine::TweenRunner::Install(engine); }
  void Frame(double dt) { engine.Frame(dt); }
  engine::GameObject* Object(const char* name = "o") { return engine.GetScene().CreateObject(name); }
  // A float tween on `value` tied to `owner`, counting its writes.
  Tween FloatOn(engine::TweenTarget owner, float& value, float to, float duration) {
    return Tween::Float(
        owner, [&value] { return value; },
        [this, &value](float v) {
          value = v;
          ++writes;
        },
        to, duration);
  }
  engine::Engine engine;
  int writes = 0;
};

TEST_F(TweenTest, ValuesAtKnownPointsOnEitherClock) {
  struct Case {
    TweenClock clock;
    float timeScale;
    float after1, after2;  // value after one and two frames of 0.25 s (linear 0 → 10 over 1 s)
  };
  const Case cases[] = {
      {TweenClock::Game, 1.0f, 2.5f, 5.0f},
      {TweenClock::Game, 0.5f, 1.25f, 2.5f},
      {TweenClock::Game, 0.0f, 0.0f, 0.0f},
      {TweenClock::Real, 0.5f, 2.5f, 5.0f},
      {TweenClock::Real, 0.0f, 2.5f, 5.0f},
  };
  for (const Case& c : cases) {
    engine::Time::SetTimeScale(c.timeScale);
    float value = 0;
    Tween t = FloatOn(*Object(), value, 10.0f, 1.0f).SetEase(Ease::Linear).SetClock(c.clock);
    Frame(0.25);
    EXPECT_NEAR(value, c.after1, 1e-4f) << "scale " << c.timeScale;
    Frame(0.25);
    EXPECT_NEAR(value, c.after2, 1e-4f) << "scale " << c.timeScale;
    t.Kill();
  }
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndTheEndValueIsExact) {
  float value = 0.1f;
  bool completed = false;
  Tween t = FloatOn(*Object(), value, 0.7f, 0.5f).OnComplete([&] { completed = true; });
  Frame(0.25);
  EXPECT_NEAR(value, 0.1f + 0.6f * 0.75f, 1e-5f);
  Frame(0.25);
  EXPECT_EQ(value, 0.7f);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(t.IsActive());
  // A finished tween writes no more.
  int before = writes;
  Frame(0.25);
  EXPECT_EQ(writes, before);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValueAndCarriesTheRest) {
  float value = 1.0f;
  Tween t = FloatOn(*Object(), value, 3.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Frame(0.25);
  value = 2.0f;  // changed during the delay: the tween starts from here
  Frame(0.25);
  EXPECT_EQ(writes, 1);  // the delay ended exactly here: the start value is written
  EXPECT_FLOAT_EQ(value, 2.0f);
  Frame(0.25);
  Frame(0.25);
  EXPECT_FLOAT_EQ(value, 2.5f);
  Frame(0.3);
  Frame(0.3);  // 1.6 s elapsed: 0.1 s past the end
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PulseOfTwoScaleTweensOnOneTransform) {
  // Up to 1.3 over 0.2 s, and back to 1 over 0.2 s after a 0.3 s delay (from the value then).
  auto* go = Object();
  engine::Transform& tr = go->GetTransform();
  Tween::LocalScale(tr, Vector3::One() * 1.3f, 0.2f).SetEase(Ease::Linear);
  Tween::LocalScale(tr, Vector3::One(), 0.2f).SetEase(Ease::Linear).SetDelay(0.3f);
  Frame(0.1);
  EXPECT_NEAR(tr.LocalScale().y, 1.15f, 1e-5f);
  Frame(0.1);
  Frame(0.1);
  EXPECT_NEAR(tr.LocalScale().y, 1.3f, 1e-5f);
  Frame(0.1);
  EXPECT_NEAR(tr.LocalScale().y, 1.15f, 1e-5f);
  Frame(0.1);
  EXPECT_EQ(tr.LocalScale(), Vector3::One());
}

TEST_F(TweenTest, TwoTweensOnOneValueEachWriteInTurn) {
  // Both run at once: each step the later one writes last; once it ends the earlier goes on.
  auto* go = Object();
  float value = 0;
  std::vector<std::string> order;
  Tween::Float(
      *go, [&] { return value; },
      [&](float v) {
        value = v;
        order.push_back("a");
      },
      10.0f, 1.0f)
      .SetEase(Ease::Linear);
  Tween::Float(
      *go, [&] { return value; },
      [&](float v) {
        value = v;
        order.push_back("b");
      },
      -10.0f, 0.5f)
      .SetEase(Ease::Linear);
  Frame(0.25);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(value, -3.75f);  // b started from a's 2.5: 2.5 + (-12.5) * 0.5
  Frame(0.25);
  EXPECT_FLOAT_EQ(value, -10.0f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(value, 7.5f);  // only a is left
}

TEST_F(TweenTest, KillStopsWritingAndSkipsCompletionUnlessAsked) {
  float a = 0, b = 0;
  int completions = 0;
  Tween ta = FloatOn(*Object(), a, 1.0f, 1.0f).OnComplete([&] { ++completions; });
  Tween tb = FloatOn(*Object(), b, 1.0f, 1.0f).OnComplete([&] { ++completions; });
  Frame(0.25);
  float frozen = a;
  ta.Kill();
  tb.Kill(true);
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(completions, 1);
  Frame(0.25);
  EXPECT_EQ(a, frozen);
  EXPECT_FALSE(ta.IsActive());
  // Calls on a dead handle change nothing.
  ta.SetDelay(1.0f).OnComplete([&] { ++completions; }).Kill(true);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetEndsWithoutBeingTouched) {
  auto* go = Object();
  float value = 0;
  bool completed = false;
  Tween t = FloatOn(*go, value, 1.0f, 0.5f).OnComplete([&] { completed = true; });
  Frame(0.1);
  const int before = writes;
  engine::Destroy(go);  // deferred to the end of the frame, but marked at once
  Frame(0.1);
  Frame(1.0);
  EXPECT_EQ(writes, before);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.IsActive());
}

class Owner : public engine::Behaviour {
  ENGINE_COMPONENT(Owner)
 public:
  float value = 0;
  int writes = 0;
};

TEST_F(TweenTest, DeletedTargetsNeverDangle) {
  // Deleted outside the frame: objects by a scene unload, a component by a flush of destroys.
  // Each following frame would reach freed memory (ASan) if the tween survived.
  int partWrites = 0;
  auto tween = [](Owner* o, int* counter) {
    return Tween::Float(
        *o, [o] { return o->value; },
        [o, counter](float v) {
          o->value = v;
          ++*counter;
        },
        1.0f, 1.0f);
  };
  auto* go = Object("a");
  auto* other = Object("b");
  Tween onObject = tween(go->AddComponent<Owner>(), &writes);
  Tween onChild = Tween::LocalMoveX(engine.GetScene().CreateObject("child", &other->GetTransform())->GetTransform(),
                                    1.0f, 1.0f);
  Frame(0.1);
  engine.GetScene().UnloadNonPersistent();
  Frame(0.1);
  EXPECT_FALSE(onObject.IsActive());
  EXPECT_FALSE(onChild.IsActive());

  auto* host = Object("host");
  Owner* part = host->AddComponent<Owner>();
  Tween onPart = tween(part, &partWrites);
  Frame(0.1);
  engine::Destroy(part);
  Frame(0.1);  // marked, deleted at the end of this frame: not written
  EXPECT_EQ(partWrites, 1);
  EXPECT_FALSE(onPart.IsActive());

  Owner* second = host->AddComponent<Owner>();
  Tween onSecond = tween(second, &partWrites);
  engine::Destroy(second);
  engine.GetScene().FlushDestroys();  // deleted before the tween ever saw it marked
  Frame(0.1);
  EXPECT_EQ(partWrites, 1);
  EXPECT_FALSE(onSecond.IsActive());
  EXPECT_FALSE(host->IsDestroyed());
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  auto* go = Object();
  float a = 0, b = 0, c = 0;
  Tween tc = FloatOn(*go, c, 1.0f, 10.0f);
  Tween second;
  FloatOn(*go, a, 1.0f, 0.1f).OnComplete([&] {
    tc.Kill();
    second = FloatOn(*go, b, 2.0f, 0.2f).SetEase(Ease::Linear);
  });
  Frame(0.1);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0.0f);  // a tween started by a callback begins at the next step
  EXPECT_FALSE(tc.IsActive());
  Frame(0.1);
  EXPECT_FLOAT_EQ(b, 1.0f);
  Frame(0.1);
  EXPECT_FLOAT_EQ(b, 2.0f);
  EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, IntTweenRoundsEachStepAndEndsExactly) {
  int shown = 0;
  std::vector<int> steps;
  Tween::Int(
      *Object(), [] { return 0; },
      [&](int v) {
        shown = v;
        steps.push_back(v);
      },
      1200, 0.6f)
      .SetFrom(100)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { EXPECT_EQ(steps.back(), shown); });
  Frame(0.3);
  EXPECT_EQ(shown, 650);
  Frame(0.3);
  EXPECT_EQ(shown, 1200);
  EXPECT_EQ(steps.size(), 2u);
}

TEST_F(TweenTest, TransformAxisAndAlphaHelpers) {
  auto* go = Object();
  engine::Transform& tr = go->GetTransform();
  tr.SetLocalPosition({-1, 2, 3});
  Tween::LocalMoveX(tr, 0.0f, 0.6f).SetEase(Ease::Linear);
  Tween::LocalMoveY(tr, 4.0f, 0.6f).SetEase(Ease::Linear);
  Frame(0.3);
  EXPECT_NEAR(tr.LocalPosition().x, -0.5f, 1e-5f);
  EXPECT_NEAR(tr.LocalPosition().y, 3.0f, 1e-5f);
  EXPECT_EQ(tr.LocalPosition().z, 3.0f);
  Frame(0.3);
  EXPECT_EQ(tr.LocalPosition(), Vector3(0, 4, 3));

  // An overshooting curve never pushes an alpha out of 0..1.
  float alpha = 0;
  std::vector<float> written;
  Tween::Alpha(
      *go, [&] { return alpha; },
      [&](float v) {
        alpha = v;
        written.push_back(v);
      },
      1.0f, 1.0f)
      .SetEase(Ease::OutBack)
      .SetClock(TweenClock::Real);
  for (int i = 0; i < 10; ++i) Frame(0.1);
  ASSERT_EQ(written.size(), 10u);
  for (float v : written) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
  EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenTest, ACopiedObjectHasNoneOfTheOriginalsTweens) {
  auto* go = Object();
  Tween::LocalMoveX(go->GetTransform(), 5.0f, 1.0f);
  engine::GameObject* copy = engine::Instantiate(*go);
  Frame(0.25);
  EXPECT_GT(go->GetTransform().LocalPosition().x, 0.0f);
  EXPECT_EQ(copy->GetTransform().LocalPosition().x, 0.0f);
  EXPECT_EQ(copy->GetComponent<engine::TweenLink>(), nullptr);
}

TEST(TweenInstall, EachEngineRunsOnlyItsOwnTweens) {
  float a = 0, b = 0;
  Tween handle;
  engine::Engine second;
  engine::TweenRunner::Install(second);
  {
    engine::Engine first;
    engine::TweenRunner::Install(first);
    engine::TweenRunner::Install(first);  // once per engine: no double steps
    // Without a target a tween joins the current engine: the newest one.
    handle = Tween::Float(nullptr, [&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    // With a target it joins the target's engine, whichever is current.
    engine::GameObject* o = second.GetScene().CreateObject("o");
    Tween::Float(*o, [&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_EQ(first.Tweens().ActiveCount(), 1u);
    EXPECT_EQ(second.Tweens().ActiveCount(), 1u);
    first.Frame(0.25);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0.0f);
    second.Frame(0.3);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.3f);
  }
  // The first engine took its tweens with it: the handle is inert, the second runs on.
  EXPECT_FALSE(handle.IsActive());
  handle.SetDelay(1.0f).Kill(true);
  EXPECT_FLOAT_EQ(a, 0.25f);
  second.Frame(0.3);
  EXPECT_FLOAT_EQ(b, 0.6f);
}

}  // namespace
