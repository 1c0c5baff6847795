// Trigger physics: shape pairs, world shapes from transforms, contact routing, layers, exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::WorldShape;
using V = std::vector<std::string>;

WorldShape Sphere(Vector3 c, float r) { return engine::MakeSphere(c, r); }
WorldShape Box(Vector3 c, Vector3 half, Vector3 euler = {}) {
  return engine::MakeBox(c, Quaternion::Euler(euler), half);
}
WorldShape Capsule(Vector3 a, Vector3 b, float r) { return engine::MakeCapsule(a, b, r); }

TEST(Shapes, OverlapOfEachPairOfKinds) {
  const Vector3 one{1, 1, 1};
  struct Case {
    const char* name;
    WorldShape a, b;
    bool overlap;
  };
  const Case cases[] = {
      {"spheres within reach", Sphere({0, 0, 0}, 1), Sphere({1.9f, 0, 0}, 1), true},
      {"spheres apart", Sphere({0, 0, 0}, 1), Sphere({2.1f, 0, 0}, 1), false},
      {"sphere beside a box face", Sphere({1.3f, 0, 0}, 0.1f), Box({}, one), false},
      {"sphere reaches a turned box's edge", Sphere({1.3f, 0, 0}, 0.1f), Box({}, one, {0, 0, 45}), true},
      {"sphere off a box corner, bounds overlapping", Sphere({1.5f, 1.5f, 0}, 0.6f), Box({}, one), false},
      {"sphere inside a box", Sphere({0.2f, 0, 0}, 0.1f), Box({}, one), true},
      {"sphere at a capsule cap", Sphere({0, 1.9f, 0}, 0.5f), Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), true},
      {"sphere beyond a capsule cap", Sphere({0.9f, 2.2f, 0}, 0.5f), Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
       false},
      {"crossed capsules near", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, 0.9f, -2}, {0, 0.9f, 2}, 0.5f),
       true},
      {"crossed capsules apart", Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
       Capsule({0, 1.1f, -2}, {0, 1.1f, 2}, 0.5f), false},
      {"parallel capsules near", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f), Capsule({0.9f, -1, 0}, {0.9f, 1, 0}, 0.5f),
       true},
      {"capsule through a box", Capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), Box({}, one), true},
      {"capsule along a box edge, out of reach", Capsule({1.3f, 1.3f, -5}, {1.3f, 1.3f, 5}, 0.4f), Box({}, one),
       false},
      {"capsule along a box edge, within reach", Capsule({1.3f, 1.3f, -5}, {1.3f, 1.3f, 5}, 0.45f),
       Box({}, one), true},
      {"capsule end near a box face", Capsule({1.2f, 0, 0}, {4, 0, 0}, 0.25f), Box({}, one), true},
      {"boxes apart", Box({}, one), Box({2.1f, 0, 0}, one), false},
      {"turned box reaching a box", Box({}, one), Box({2.3f, 0, 0}, one, {0, 0, 45}), true},
      {"turned box whose corner misses a box corner", Box({2.1f, 2.1f, 0}, one, {0, 0, 45}), Box({}, one), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::Overlaps(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(engine::Overlaps(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    engine::Settings::Get().Clear();
    engine::PhysicsWorld::Install(engine);
  }
  ~PhysicsTest() override { engine::Settings::Get().Clear(); }
  engine::GameObject* Object(const char* name, Vector3 at = {}, engine::GameObject* parent = nullptr) {
    auto* go = engine.GetScene().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
    go->GetTransform().SetLocalPosition(at);
    return go;
  }
  void Frame() { engine.Frame(1.0 / 60); }
  engine::Engine engine;
};

TEST_F(PhysicsTest, WorldShapesFollowCentreScaleAndRotation) {
  auto* parent = Object("parent", {10, 0, 0});
  parent->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->GetTransform().SetLocalScale({2, 3, 1});

  auto* sphere = parent->AddComponent<engine::SphereCollider>();
  sphere->SetCenter({1, 0, 0});
  WorldShape s = sphere->ComputeWorldShape();
  EXPECT_NEAR(s.center.x, 10, 1e-4f);  // local +x turned 90° about y is world -z, scaled by 2
  EXPECT_NEAR(s.center.z, -2, 1e-4f);
  EXPECT_FLOAT_EQ(s.radius, 1.5f);  // the largest scale axis

  auto* child = Object("child", {}, parent);
  child->GetTransform().SetLocalScale({1, 1, 2});
  auto* capsule = child->AddComponent<engine::CapsuleCollider>();
  capsule->SetDirection(0);
  capsule->SetHeight(2);
  capsule->SetRadius(0.25f);
  WorldShape c = capsule->ComputeWorldShape();
  EXPECT_FLOAT_EQ(c.radius, 0.75f);                        // max(3 × 1, 1 × 2) × 0.25
  EXPECT_NEAR(Vector3::Distance(c.a, c.b), 2 * 2 - 2 * 0.75f, 1e-4f);  // height × x scale, less the caps
  EXPECT_NEAR(c.a.x, 10, 1e-4f);  // its x axis runs along world z

  auto* box = child->AddComponent<engine::BoxCollider>();
  box->SetSize({1, 2, 3});
  WorldShape b = box->ComputeWorldShape();
  EXPECT_NEAR(b.half.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.half.y, 3.0f, 1e-5f);
  EXPECT_NEAR(b.half.z, 3.0f, 1e-5f);
  EXPECT_NEAR(b.max.z - b.min.z, 2.0f, 1e-4f);  // the box's x runs along world z
}

// Records every trigger callback as "<object>:<enter|exit>:<other collider's object>".
V* g_trace = nullptr;

class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)
 public:
  std::function<void(engine::Collider&)> onEnter;
  void OnTriggerEnter(engine::Collider& other) override {
    if (g_trace) g_trace->push_back(GetGameObject().Name() + ":enter:" + other.GetGameObject().Name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (g_trace) g_trace->push_back(GetGameObject().Name() + ":exit:" + other.GetGameObject().Name());
  }
};

// A fish: a body with its own volume and one sensor volume on a child; one static obstacle.
class ContactTest : public PhysicsTest {
 protected:
  ContactTest() {
    g_trace = &trace;
    fish = Object("fish");
    fish->AddComponent<engine::Rigidbody>();
    fish->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    fish->AddComponent<Recorder>();
    sensor = Object("sensor", {}, fish);
    sensor->AddComponent<engine::SphereCollider>()->SetRadius(2.0f);
    sensor->AddComponent<Recorder>();
    rock = Object("rock", {10, 0, 0});
    rock->AddComponent<engine::BoxCollider>();
    rock->AddComponent<Recorder>();
  }
  ~ContactTest() override { g_trace = nullptr; }
  void MoveRock(float x) { rock->GetTransform().SetLocalPosition({x, 0, 0}); }
  V Take() { return std::exchange(trace, {}); }
  engine::GameObject *fish, *sensor, *rock;
  V trace;
};

TEST_F(ContactTest, SensorHearsFirstThenItsBodyAndTheBodyVolumeOnlyItsOwnObject) {
  Frame();
  EXPECT_TRUE(Take().empty());
  MoveRock(2.2f);  // inside the sensor only
  Frame();
  EXPECT_EQ(Take(), (V{"sensor:enter:rock", "fish:enter:rock", "rock:enter:sensor"}));
  MoveRock(0.8f);  // now the body volume too
  Frame();
  EXPECT_EQ(Take(), (V{"fish:enter:rock", "rock:enter:fish"}));
  Frame();
  EXPECT_TRUE(Take().empty()) << "one enter per overlap";
  MoveRock(10);
  Frame();
  EXPECT_EQ(Take(), (V{"fish:exit:rock", "rock:exit:fish", "sensor:exit:rock", "fish:exit:rock",
                       "rock:exit:sensor"}));
  MoveRock(2.2f);
  Frame();
  EXPECT_EQ(Take().size(), 3u) << "a new overlap enters again";
}

TEST_F(ContactTest, PairsNeedABodyAndTwoBodies) {
  // Two static volumes never meet; the volumes of one body never meet each other.
  auto* other = Object("other", {10, 0, 0});
  other->AddComponent<engine::SphereCollider>();
  other->AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(engine.Physics().ContactCount(), 0u);
  // A body of its own: now it meets the rock.
  other->AddComponent<engine::Rigidbody>();
  Frame();
  EXPECT_EQ(Take(), (V{"rock:enter:other", "other:enter:rock"}));
}

TEST_F(ContactTest, BodyIsFoundAgainAfterReparenting) {
  auto* loose = Object("loose", {10, 0, 0});
  loose->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  Frame();
  EXPECT_TRUE(Take().empty());  // static against static
  loose->GetTransform().SetParent(&fish->GetTransform());  // keeps its world place, joins the fish
  Frame();
  // The rock registered first, so it hears first; the loose volume's report goes to its body.
  EXPECT_EQ(Take(), (V{"rock:enter:loose", "fish:enter:rock"}));
}

TEST_F(ContactTest, ScaledStaticVolumesReachFromAfar) {
  // Static volumes far from every body along x are only bounded, not shaped: the bound must
  // grow with the scale of the object and of its parents.
  struct Case {
    const char* name;
    Vector3 parentScale, scale;
    Vector3 euler;  // the volume's own rotation under its parent
  };
  const Case cases[] = {
      {"scaled object", {1, 1, 1}, {50, 50, 50}, {}},
      {"scaled parent", {50, 50, 50}, {1, 1, 1}, {}},
      // Scale 100 along the sphere's own x, though its parent's matrix stretches it far less.
      {"turned under a stretched parent", {10, 0.1f, 1}, {10, 1, 1}, {0, 0, 90}},
  };
  for (const Case& c : cases) {
    auto* holder = Object("holder", {20, 0, 0});
    holder->GetTransform().SetLocalScale(c.parentScale);
    auto* big = Object("big", {}, holder);
    big->GetTransform().SetLocalScale(c.scale);
    big->GetTransform().SetLocalEulerAngles(c.euler);
    big->AddComponent<engine::SphereCollider>();  // radius 0.5: 25 or more once scaled
    big->AddComponent<Recorder>();
    Frame();
    V t = Take();
    EXPECT_NE(std::find(t.begin(), t.end(), "big:enter:fish"), t.end()) << c.name;
    engine::Destroy(holder);
    Frame();
    Take();
  }
}

TEST_F(ContactTest, NoExitForADeactivatedOrDestroyedSide) {
  MoveRock(2.2f);
  Frame();
  Take();
  rock->SetActive(false);
  Frame();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(engine.Physics().ContactCount(), 0u);
  rock->SetActive(true);  // still overlapping: a new overlap
  Frame();
  EXPECT_EQ(Take(), (V{"sensor:enter:rock", "fish:enter:rock", "rock:enter:sensor"}));

  sensor->SetActive(false);
  Frame();
  EXPECT_TRUE(Take().empty());
  sensor->SetActive(true);
  Frame();
  Take();

  engine::Destroy(rock);
  Frame();  // marked at once, deleted at the end of this frame
  Frame();
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(engine.Physics().ContactCount(), 0u);
}

TEST_F(ContactTest, CallbacksMayDeactivateAndDestroyMidReport) {
  // Like a crash: the body's handler deactivates the fish, so the sensor's pending report is
  // dropped. Then the sensor's handler destroys what it touched: its body still hears of it,
  // the destroyed side hears nothing, and nothing dangles once it is deleted.
  auto* pebble = Object("pebble", {0.3f, 0, 0});
  pebble->AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  pebble->AddComponent<Recorder>();
  fish->GetComponent<Recorder>()->onEnter = [this](engine::Collider&) { fish->SetActive(false); };
  Frame();
  EXPECT_EQ(Take(), (V{"fish:enter:pebble"}));
  fish->SetActive(true);
  fish->GetComponent<Recorder>()->onEnter = nullptr;
  sensor->GetComponent<Recorder>()->onEnter = [](engine::Collider& other) {
    engine::Destroy(&other.GetGameObject());
  };
  Frame();
  EXPECT_EQ(Take(), (V{"fish:enter:pebble", "pebble:enter:fish", "sensor:enter:pebble", "fish:enter:pebble"}));
  Frame();
  Frame();
  EXPECT_TRUE(Take().empty());

  // An unload from inside a callback deletes every object while reports are pending.
  auto* fish2 = Object("fish2", {50, 0, 0});
  fish2->AddComponent<engine::Rigidbody>();
  fish2->AddComponent<engine::SphereCollider>();
  fish2->AddComponent<Recorder>()->onEnter = [this](engine::Collider&) {
    engine.GetScene().UnloadNonPersistent();
  };
  auto* rock3 = Object("rock3", {50, 0, 0});
  rock3->AddComponent<engine::SphereCollider>();
  rock3->AddComponent<Recorder>();
  Frame();
  EXPECT_EQ(engine.Physics().ColliderCount(), 0u);
  EXPECT_EQ(engine.Physics().ContactCount(), 0u);
}

TEST_F(ContactTest, DisabledBehavioursAreNotToldAndThrowingOnesAreLogged) {
  rock->GetComponent<Recorder>()->SetEnabled(false);
  sensor->GetComponent<Recorder>()->onEnter = [](engine::Collider&) { throw std::runtime_error("boom"); };
  engine::Log::StartCapture();
  MoveRock(2.2f);
  Frame();
  EXPECT_TRUE(engine::Log::CapturedContains("boom"));
  engine::Log::StopCapture();
  EXPECT_EQ(Take(), (V{"sensor:enter:rock", "fish:enter:rock"}));
}

TEST_F(PhysicsTest, LayerMatrixFromSettings) {
  auto& settings = engine::Settings::Get();
  settings.Set("physics.layers", {"Default", "Player", "Sensor", "Obstacle", "Pickup"});
  settings.Set("physics.ignore", nlohmann::json::parse(R"([["Sensor","Pickup"],["Player","Nowhere"],"x"])"));
  engine::Log::StartCapture();
  engine::PhysicsWorld::Install(engine);  // reloads the layers; the step is not pushed twice
  EXPECT_TRUE(engine::Log::CapturedContains("Nowhere"));
  engine::Log::StopCapture();
  EXPECT_TRUE(engine.Physics().Installed());

  const engine::PhysicsLayers& layers = engine.Physics().Layers();
  const int player = layers.IndexOf("Player"), sensorLayer = layers.IndexOf("Sensor"),
            pickup = layers.IndexOf("Pickup");
  EXPECT_EQ(player, 1);
  EXPECT_EQ(layers.IndexOf("Nowhere"), -1);
  EXPECT_FALSE(layers.Meet(sensorLayer, pickup));
  EXPECT_FALSE(layers.Meet(pickup, sensorLayer));
  EXPECT_TRUE(layers.Meet(player, pickup));
  EXPECT_TRUE(layers.Meet(player, player));
  EXPECT_FALSE(layers.Meet(-1, 0));
  EXPECT_FALSE(layers.Meet(0, engine::PhysicsLayers::kMaxLayers));

  // In the step: a body on the Sensor layer ignores a pickup, one on the Player layer takes it.
  V trace;
  g_trace = &trace;
  auto* scallop = Object("scallop");
  scallop->SetLayer(pickup);
  scallop->AddComponent<engine::SphereCollider>();
  scallop->AddComponent<Recorder>();
  auto* probe = Object("probe");
  probe->SetLayer(sensorLayer);
  probe->AddComponent<engine::Rigidbody>();
  probe->AddComponent<engine::SphereCollider>();
  Frame();
  EXPECT_TRUE(trace.empty());
  probe->SetLayer(player);
  Frame();
  EXPECT_EQ(trace, (V{"scallop:enter:probe"}));
  g_trace = nullptr;
}

TEST_F(PhysicsTest, VolumesAndBodiesRoundTripThroughTemplates) {
  auto* fish = Object("fish");
  fish->AddComponent<engine::Rigidbody>();
  auto* capsule = fish->AddComponent<engine::CapsuleCollider>();
  capsule->SetCenter({0.5f, 0, 0});
  capsule->SetRadius(0.2f);
  capsule->SetHeight(1.5f);
  capsule->SetDirection(0);
  auto* sensor = Object("sensor", {}, fish);
  sensor->AddComponent<engine::SphereCollider>()->SetRadius(1.25f);
  sensor->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 3});
  // A running tween leaves bookkeeping on the object that templates do not carry.
  engine::TweenRunner::Install(engine);
  engine::Tween::LocalMoveX(fish->GetTransform(), 1.0f, 1.0f);

  engine::Template tpl(engine::Template::Write(*fish));
  engine::GameObject* copy = engine::Instantiate(tpl);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetComponent<engine::Rigidbody>(), nullptr);
  auto* c = copy->GetComponent<engine::CapsuleCollider>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Center(), Vector3(0.5f, 0, 0));
  EXPECT_EQ(c->Radius(), 0.2f);
  EXPECT_EQ(c->Height(), 1.5f);
  EXPECT_EQ(c->Direction(), 0);
  engine::Transform* s = copy->GetTransform().Find("sensor");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetGameObject().GetComponent<engine::SphereCollider>()->Radius(), 1.25f);
  EXPECT_EQ(s->GetGameObject().GetComponent<engine::BoxCollider>()->Size(), Vector3(1, 2, 3));
  // The copy's volumes belong to the copy's body and are registered.
  EXPECT_EQ(s->GetGameObject().GetComponent<engine::SphereCollider>()->AttachedRigidbody(),
            copy->GetComponent<engine::Rigidbody>());
  EXPECT_EQ(engine.Physics().ColliderCount(), 6u);
}

}  // namespace
