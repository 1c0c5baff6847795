// Two engines in one process share nothing: colliders and contacts, cameras, lighting, drags and
// the clock belong to the engine whose scene holds the objects.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/input/ManualTranslate2D.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

namespace {

using engine::Engine;
using engine::GameObject;

class TouchCounter : public engine::Behaviour {
  ENGINE_COMPONENT(TouchCounter)
 public:
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  int enters = 0;
};

// A body and a volume overlapping at the origin of an engine's scene.
TouchCounter* OverlappingPair(Engine& e) {
  GameObject* fish = e.GetScene().CreateObject("fish");
  fish->AddComponent<engine::Rigidbody>();
  fish->AddComponent<engine::SphereCollider>();
  // Only the fish carries the counter, and the rock is a bare collider without a body. The scene
  // therefore holds two colliders and one overlapping pair, which gives one enter for the whole
  // overlap.
  auto* counter = fish->AddComponent<TouchCounter>();
  e.GetScene().CreateObject("rock")->AddComponent<engine::SphereCollider>();
  return counter;
}

TEST(EngineModules, CollidersAndContactsStayInTheirEngine) {
  Engine a, b;
  engine::PhysicsWorld::Install(a);
  engine::PhysicsWorld::Install(b);
  TouchCounter* inA = OverlappingPair(a);
  TouchCounter* inB = OverlappingPair(b);
  EXPECT_EQ(a.Physics().ColliderCount(), 2u);
  EXPECT_EQ(b.Physics().ColliderCount(), 2u);
  // The contact is found while the frame runs, so nothing is counted before this call. One frame
  // of 1/60 s is enough for the first enter.
  a.Frame(1.0 / 60);
  EXPECT_EQ(inA->enters, 1);
  EXPECT_EQ(inB->enters, 0);  // b's world did not step, and a's never saw b's volumes
  EXPECT_EQ(a.Physics().ContactCount(), 1u);
  EXPECT_EQ(b.Physics().ContactCount(), 0u);
  b.Frame(1.0 / 60);
  EXPECT_EQ(inB->enters, 1);
  // Still 1: b's frame does not step a, so the overlap in a is not reported again.
  EXPECT_EQ(inA->enters, 1);
}

TEST(EngineModules, CamerasAndLightingBelongToTheirEngine) {
  Engine a;
  GameObject* main = a.GetScene().CreateObject("cam");
  main->SetTag("MainCamera");
  auto* camA = main->AddComponent<engine::Camera>();
  engine::RenderSettings::SetFogColor({1, 0, 0, 1});  // a is current
  {
    Engine b;  // now the current engine
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    EXPECT_TRUE(b.Rendering().Cameras().empty());
    // Compared with a freshly built SceneLighting rather than a fixed number, so the check holds
    // whatever the default fog is. It shows that the red set while a was current did not carry
    // over to b.
    EXPECT_EQ(engine::RenderSettings::FogColor().r, engine::SceneLighting{}.fogColor.r);
    // This camera has no MainCamera tag and Main() is still expected to return it, as the only
    // camera in b.
    auto* camB = b.GetScene().CreateObject("cam")->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), camB);
    EXPECT_EQ(a.Rendering().Cameras(), std::vector<engine::Camera*>{camA});
  }
  // The newest engine left: a is current again, with its camera and fog.
  EXPECT_EQ(engine::Camera::Main(), camA);
  EXPECT_EQ(engine::RenderSettings::FogColor().r, 1.0f);
}

// Adds up the horizontal part of each delta and does not call the inherited Translate, so the
// object itself stays where it is.
class Steering : public engine::ManualTranslate2D {
  ENGINE_COMPONENT(Steering)
 public:
  void Translate(engine::Vector2 delta) override { moved += delta.x; }
  float moved = 0;
};

TEST(EngineModules, ADragReachesOnlyTheEngineItWasSentTo) {
  Engine a, b;
  Steering* fish[2];
  Engine* engines[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    engine::Input::Install(*engines[i]);
    engines[i]->GetScene().CreateObject("touch")->AddComponent<engine::TouchInput>();
    fish[i] = engines[i]->GetScene().CreateObject("fish")->AddComponent<Steering>();
  }
  engine::InputInjector hand(a);
  hand.Press({100, 100});
  hand.MoveTo({110, 100});
  a.Frame(1.0 / 60);
  b.Frame(1.0 / 60);
  EXPECT_GT(fish[0]->moved, 0.0f);
  EXPECT_EQ(fish[1]->moved, 0.0f);
  EXPECT_FALSE(b.Drags().Dragging());
}

// Reads the clock through Time during its own engine's frame.
class ClockReader : public engine::Behaviour {
  ENGINE_COMPONENT(ClockReader)
 public:
  void Update() override { seen.push_back(engine::Time::DeltaTime()); }
  std::vector<float> seen;
};

TEST(EngineModules, TimeReadsTheEngineWhoseFrameRuns) {
  Engine a;
  auto* readerA = a.GetScene().CreateObject("r")->AddComponent<ClockReader>();
  Engine b;  // the current engine between frames
  b.GetClock().SetTimeScale(0.5f);
  auto* readerB = b.GetScene().CreateObject("r")->AddComponent<ClockReader>();
  // Runs a although b is the current engine. The reader in a must see a's unscaled 0.1, while the
  // reader in b sees 0.1 × 0.5 = 0.05.
  a.Frame(0.1);
  b.Frame(0.1);
  ASSERT_EQ(readerA->seen.size(), 1u);
  ASSERT_EQ(readerB->seen.size(), 1u);
  EXPECT_FLOAT_EQ(readerA->seen[0], 0.1f);
  EXPECT_FLOAT_EQ(readerB->seen[0], 0.05f);
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.05f);  // b again after a's frame
  EXPECT_EQ(a.GetClock().FrameCount(), 1u);
  EXPECT_EQ(engine::Scene::Active(), &b.GetScene());
}

TEST(EngineModules, WithoutAnEngineTheClockStandsStill) {
  // Holds only while no other Engine is alive in the process, so an engine kept in a global would
  // break this test.
  EXPECT_EQ(Engine::Current(), nullptr);
  // With no clock to write to, the 3 is dropped and the scale still reads as the neutral 1.
  engine::Time::SetTimeScale(3);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(engine::Time::GameTime(), 0.0f);
  EXPECT_EQ(engine::Scene::Active(), nullptr);
  {
    Engine e;
    EXPECT_EQ(Engine::Current(), &e);
  }
  EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace
