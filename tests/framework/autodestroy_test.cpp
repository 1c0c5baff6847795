/*
 * Runs engine frames to check when AutoDestroyEffect removes its object: after the particles below
 * it have died, not while the object is inactive, and not at all when it has no particles. The
 * fixture's helper builds the effect, and the tests then look it up in the scene by name to see
 * whether it is still there.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "framework/AutoDestroyEffect.h"

namespace {

class AutoDestroyTest : public ::testing::Test {
 protected:
  // An effect whose one burst lives `lifetime` seconds, with the particles on a child object.
  engine::GameObject* Effect(float lifetime) {
    // Created inactive so that the burst and the lifetime are set before anything starts.
    auto* go = engine.GetScene().CreateObject("FX", nullptr, false);
    auto* child = engine.GetScene().CreateObject("Sparks", &go->GetTransform());
    auto* ps = child->AddComponent<engine::ParticleSystem>();
    ps->duration = 0.1f;
    ps->startLifetime = lifetime;
    ps->bursts = {engine::ParticleBurst{0, 5}};
    go->AddComponent<reef::AutoDestroyEffect>();
    go->SetActive(true);
    return go;
  }
  engine::Engine engine;
};

TEST_F(AutoDestroyTest, RemovedAtTheEndOfTheFirstFrameWithNoLiveParticle) {
  auto* fx = Effect(1.5f);
  double destroyedAt = -1;
  // At most 200 frames of 0.05 s, or 10 s; if the object never goes, the time stays -1 and the
  // lower bound fails.
  for (int i = 0; i < 200 && destroyedAt < 0; ++i) {
    engine.Frame(0.05);
    if (engine.GetScene().Find("FX") == nullptr) destroyedAt = engine::Time::GameTimeD();
  }
  (void)fx;
  EXPECT_GE(destroyedAt, 1.5);
  // Lifetime 1.5, plus the 0.1 emission time, plus one frame of 0.05, gives 1.65 at the latest.
  EXPECT_LE(destroyedAt, 1.5 + 0.1 + 0.05 + 1e-6);
}

TEST_F(AutoDestroyTest, AnObjectWithoutParticlesStays) {
  auto* go = engine.GetScene().CreateObject("Plain");
  go->AddComponent<reef::AutoDestroyEffect>();
  for (int i = 0; i < 20; ++i) engine.Frame(0.1);
  EXPECT_EQ(engine.GetScene().Find("Plain"), go);
}

TEST_F(AutoDestroyTest, ReactivationStartsTheWatchAgain) {
  auto* fx = Effect(0.2f);
  engine.Frame(0.05);
  fx->SetActive(false);  // parked, as a pool does: the watch stops
  // One second, well past the 0.2 s lifetime, so surviving it shows that the watch really stopped.
  for (int i = 0; i < 20; ++i) engine.Frame(0.05);
  ASSERT_FALSE(fx->IsDestroyed());
  fx->SetActive(true);
  fx->GetComponentInChildren<engine::ParticleSystem>()->Play();
  for (int i = 0; i < 20; ++i) engine.Frame(0.05);
  EXPECT_EQ(engine.GetScene().Find("FX"), nullptr);
}

}  // namespace
