// The demo's first scene booted headless with the real assets: it loads without template errors,
// every demo prefab builds, and drags through the platform events steer the fish.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>
#include <string>

#include "app/DemoSteer.h"
#include "app/EngineModules.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

namespace {

using engine::Vector3;

SDL_Event MouseButton(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  return e;
}

SDL_Event MouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  e.motion.state = SDL_BUTTON_LMASK;
  return e;
}

std::vector<std::string> Errors() {
  std::vector<std::string> out;
  for (const engine::LogLine& line : engine::Log::Captured())
    if (line.level == engine::LogLevel::Error) out.push_back(line.text);
  return out;
}

class DemoSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::StartCapture();
    device = engine::RenderDevice::CreateOffscreen(320, 180);
    ASSERT_NE(device, nullptr);
    eng = std::make_unique<engine::Engine>();
    reef::app::InstallEngineModules(*eng, *device, true);
    store = std::make_unique<engine::AssetStore>();
  }
  void TearDown() override {
    if (eng) {
      eng->Quit();
      eng->GetScene().Clear();
    }
    eng.reset();
    store.reset();
    device.reset();
    reef::app::ShutdownEngineModules();
    engine::Log::StopCapture();
  }

  void Boot() {
    ASSERT_TRUE(engine::LoadScene(*store, "Scenes/Main", &eng->GetScene()));
    driver = std::make_unique<engine::HeadlessDriver>(*eng);
    driver->Run(3);
    fish = eng->GetScene().FindObjectOfType<reef::app::DemoSteer>();
    ASSERT_NE(fish, nullptr);
  }

  Vector3 FishAt() const { return fish->GetTransform().LocalPosition(); }

  // One drag of (dx, dy) window pixels (y down) within one frame, then the frame.
  void Drag(int dx, int dy) {
    eng->Events().Dispatch(MouseButton(SDL_MOUSEBUTTONDOWN));
    eng->Events().Dispatch(MouseMotion(dx, dy));
    eng->Events().Dispatch(MouseButton(SDL_MOUSEBUTTONUP));
    driver->Step();
  }

  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::AssetStore> store;
  std::unique_ptr<engine::HeadlessDriver> driver;
  reef::app::DemoSteer* fish = nullptr;
};

TEST_F(DemoSceneTest, LoadsWithoutErrorsWithItsLightCamerasAndTouchInput) {
  Boot();
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
  EXPECT_TRUE(engine::RenderSettings::Fog());
  EXPECT_FLOAT_EQ(engine::RenderSettings::FogEndDistance(), 48);
  EXPECT_EQ(fish->GetGameObject().Tag(), "Player");
  EXPECT_TRUE(eng->Drags().TouchActive());
  // The lobby camera shows the demo; the game and store cameras wait switched off.
  std::vector<std::string> showing;
  for (const auto& o : eng->GetScene().Objects())
    if (auto* cam = o->GetComponent<engine::Camera>(); cam && o->ActiveInHierarchy()) showing.push_back(o->Name());
  EXPECT_EQ(showing, std::vector<std::string>{"CameraLobby"});
  // The placed prefabs are in: renderers for the course and the ground, the vent's bubbles.
  EXPECT_GT(eng->Rendering().MeshRenderers().size(), 18u);
  EXPECT_GE(eng->Rendering().ParticleSystems().size(), 2u);
}

TEST_F(DemoSceneTest, DragsSteerTheFishAsTheCameraSeesIt) {
  Boot();
  // The lobby camera looks along +x: screen right is world -z, screen up is +y. Window pixels
  // at the reference size, 0.015 world units each.
  struct Case {
    const char* name;
    int dx, dy;
    Vector3 moved;
  };
  const Case cases[] = {
      {"up", 0, -40, {0, 0.6f, 0}},
      {"down", 0, 40, {0, -0.6f, 0}},
      {"right", 40, 0, {0, 0, -0.6f}},
      {"left and up", -20, -20, {0, 0.3f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 before = FishAt();
    Drag(c.dx, c.dy);
    const Vector3 after = FishAt();
    EXPECT_NEAR(after.x - before.x, c.moved.x, 1e-4f);
    EXPECT_NEAR(after.y - before.y, c.moved.y, 1e-4f);
    EXPECT_NEAR(after.z - before.z, c.moved.z, 1e-4f);
  }
}

TEST_F(DemoSceneTest, TheFishStaysInTheCourseAndTiltsWithItsClimb) {
  Boot();
  Drag(0, -2000);  // far above the course
  EXPECT_NEAR(FishAt().y, 2.5f, 1e-4f);
  EXPECT_GT(fish->Tilt(), 0.0f);  // nose up while rising
  Drag(-5000, 0);
  EXPECT_NEAR(FishAt().z, 4.0f, 1e-4f);
  // Without drags the tilt eases back towards level.
  driver->Run(60);
  EXPECT_NEAR(fish->Tilt(), 0.0f, 0.1f);
  Drag(0, 5000);
  EXPECT_NEAR(FishAt().y, -2.2f, 1e-4f);
  EXPECT_LT(fish->Tilt(), 0.0f);
}

TEST_F(DemoSceneTest, NoDragReachesTheFishWhileTouchInputIsOff) {
  Boot();
  auto* touch = eng->GetScene().FindObjectOfType<engine::TouchInput>();
  ASSERT_NE(touch, nullptr);
  touch->SetEnabled(false);
  const Vector3 before = FishAt();
  Drag(30, -30);
  EXPECT_EQ(FishAt(), before);
  // Motion without a pressed button is no drag either.
  touch->SetEnabled(true);
  SDL_Event hover = MouseMotion(30, -30);
  hover.motion.state = 0;
  eng->Events().Dispatch(hover);
  driver->Step();
  EXPECT_EQ(FishAt(), before);
}

TEST_F(DemoSceneTest, EveryDemoPrefabBuildsWithoutTemplateErrors) {
  std::set<std::string> names = {"Fish", "Jellyfish", "Shark", "Rock", "Boulder", "Scallop", "Seaweed", "Bubbles"};
  // Any other prefab added to the folder is checked too.
  for (const auto& entry : std::filesystem::directory_iterator(store->Root() / "Prefabs" / "Demo"))
    if (entry.path().extension() == ".json") names.insert(entry.path().stem().string());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    auto tpl = store->Load<engine::Template>("Prefabs/Demo/" + name);
    ASSERT_NE(tpl, nullptr);
    engine::GameObject* o = nullptr;
    try {
      o = engine::Instantiate(*tpl);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->GetComponentInChildren<engine::MeshRenderer>() || o->GetComponentInChildren<engine::ParticleSystem>())
        << "a demo prefab shows something";
  }
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
}

}  // namespace
