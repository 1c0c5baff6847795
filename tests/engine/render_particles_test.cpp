#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/ParticleSystem.h"

namespace {

using engine::ParticleSystem;

class ParticlesTest : public ::testing::Test {
 protected:
  ParticleSystem* Add(const char* name, engine::Transform* parent = nullptr) {
    engine::GameObject* o = eng.GetScene().CreateObject(name, parent);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->randomSeed = 7;
    return ps;
  }
  engine::Engine eng;
  // Holds a reference to eng, so it must be declared after it.
  engine::HeadlessDriver driver{eng, 0.1};
};

TEST_F(ParticlesTest, BurstIsDeadAfterItsLifetime) {
  ParticleSystem* ps = Add("Burst");
  ps->playOnAwake = false;
  ps->bursts = {{0, 25}};
  ps->startLifetime = 0.5f;
  ps->duration = 0.2f;
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 25);  // a burst at 0 appears at once
  EXPECT_TRUE(ps->IsAlive(false));
  driver.Run(3);  // 0.3 s: emission over, particles still alive
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_EQ(ps->ParticleCount(), 25);
  EXPECT_TRUE(ps->IsAlive(false));
  driver.Run(3);  // 0.6 s: all dead
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive(true));
}

TEST_F(ParticlesTest, AliveWithChildrenWaitsForTheChildren) {
  ParticleSystem* parent = Add("Effect");
  parent->bursts = {{0, 3}};
  parent->startLifetime = 0.15f;
  parent->duration = 0.1f;
  ParticleSystem* child = Add("Sparks", &parent->GetTransform());
  child->bursts = {{0, 3}};
  child->startLifetime = 1.0f;
  child->duration = 0.1f;
  eng.Frame(0);  // Awake: both play on awake
  // At 0.3 s the parent's particles (0.15 s) are gone but the child's live for 1 s; 8 more steps
  // reach 1.1 s.
  driver.Run(3);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_TRUE(parent->IsAlive(true));
  driver.Run(8);
  EXPECT_FALSE(parent->IsAlive(true));
}

// An effect that plays on activation plays on every activation (a reveal shown a second time, a
// copy handed out again), not only the first; deactivated it ends. Others wait for Play.
TEST_F(ParticlesTest, AnEffectThatPlaysOnActivationRestartsOnEveryActivation) {
  for (bool onActivation : {true, false}) {
    SCOPED_TRACE(onActivation ? "plays on activation" : "waits for Play");
    ParticleSystem* ps = Add("Reveal");
    engine::GameObject& go = ps->GetGameObject();
    go.SetActive(false);  // stored inactive, as in a panel's template
    ps->playOnAwake = onActivation;
    ps->bursts = {{0, 12}};
    ps->startLifetime = 0.3f;
    ps->duration = 0.2f;
    for (int activation = 1; activation <= 3; ++activation) {
      SCOPED_TRACE(activation);
      go.SetActive(true);
      eng.Frame(0);
      EXPECT_EQ(ps->IsAlive(false), onActivation);
      EXPECT_EQ(ps->ParticleCount(), onActivation ? 12 : 0);
      driver.Run(2);
      EXPECT_EQ(ps->IsAlive(false), onActivation) << "alive for its lifetime";
      if (activation == 2) {
        go.SetActive(false);  // put away while alive: it ends
        EXPECT_EQ(ps->ParticleCount(), 0);
        EXPECT_FALSE(ps->IsAlive(false));
      } else {
        driver.Run(4);
        EXPECT_FALSE(ps->IsAlive(false));
        go.SetActive(false);
      }
    }
    engine::Destroy(&go);
    eng.Frame(0);
  }
}

TEST_F(ParticlesTest, RateEmitsOverTheDurationAndStopEnds) {
  ParticleSystem* ps = Add("Stream");
  ps->rateOverTime = 20;
  ps->duration = 1.0f;
  ps->startLifetime = 10;
  driver.Run(10);
  EXPECT_EQ(ps->ParticleCount(), 20);  // 20 per second for one second, not one more
  driver.Run(5);
  EXPECT_EQ(ps->ParticleCount(), 20);

  ParticleSystem* loop = Add("Loop");
  loop->looping = true;
  loop->rateOverTime = 10;
  loop->startLifetime = 100;
  driver.Run(25);
  // 2.5 s at 10 per second; one more or less is allowed for rounding in the summed steps.
  EXPECT_NEAR(loop->ParticleCount(), 25, 1);
  loop->Stop();
  const int live = loop->ParticleCount();
  driver.Run(5);
  EXPECT_EQ(loop->ParticleCount(), live);  // stopped emitting, the live ones stay
  EXPECT_TRUE(loop->IsAlive(false));
  // With true the live particles are removed as well.
  loop->Stop(true);
  EXPECT_FALSE(loop->IsAlive(false));
}

TEST_F(ParticlesTest, SimulatesOnTheGameClock) {
  ParticleSystem* ps = Add("Burst");
  ps->bursts = {{0, 4}};
  ps->startLifetime = 0.3f;
  ps->startSpeed = 0;
  ps->gravity = 10;
  // Lets the burst start before the clock is stopped.
  eng.Frame(0);
  engine::Time::SetTimeScale(0);
  driver.Run(10);
  EXPECT_EQ(ps->ParticleCount(), 4);  // the clock stands still
  EXPECT_FLOAT_EQ(ps->Particles()[0].position.y, 0);
  engine::Time::SetTimeScale(1);
  driver.Run(1);
  EXPECT_LT(ps->Particles()[0].position.y, 0);  // gravity pulls down
  // Now 0.4 s of game time have passed, beyond the lifetime of 0.3 s; the ten frames at scale 0
  // added nothing.
  driver.Run(3);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticlesTest, ColourAndSizeChangeOverLife) {
  ParticleSystem* ps = Add("Fade");
  ps->startColor = {1, 0, 0, 1};
  ps->endColor = {0, 0, 1, 0};
  ps->startSize = 2;
  ps->endSizeFactor = 0.5f;
  engine::Particle p;
  p.lifetime = 2;
  p.size = 2;
  // Half of its life: the colour is midway, and the size has gone half the way from 2 to 2 * 0.5 =
  // 1, which is 1.5.
  p.age = 1;
  engine::Color c = ps->ColorOf(p);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(ps->SizeOf(p), 1.5f);
}

}  // namespace
