// The real first scene booted headless with the real assets over a saved profile: the profile is
// restored, the 30 fish are loaded with only the saved one shown, and the loading bar reaches
// 100 % (and a little more) with the course by the time the menu comes up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "PlayerFixture.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Obscured.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "framework/gmPlayerPrefs.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "ui/UILoad.h"
#include "ui/UISystem.h"

namespace reef::test {
namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-startup-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kTestPrefsKey));
    engine::Log::StartCapture();
  }
  void TearDown() override {
    if (eng) {
      eng->Quit();
      eng->GetScene().Clear();
    }
    eng.reset();
    store.reset();
    device.reset();
    engine::Audio::Shutdown();
    engine::Log::StopCapture();
    engine::SecurePrefs::SetDefault(nullptr);
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::AssetStore> store;
};

TEST_F(Startup, TheSavedProfileAndItsFishAreThereWhenTheMenuComesUp) {
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  prefs.SetInt("BestScore", 42);
  prefs.SetInt("Point", 500);
  prefs.SetInt("Level", 3);
  prefs.SetInt("FishID", 12);
  gmPlayerPrefs::SaveList<engine::ObscuredInt>("MyFishList", {1, 12});

  device = engine::RenderDevice::CreateOffscreen(320, 180);
  ASSERT_NE(device, nullptr);
  eng = std::make_unique<engine::Engine>();
  engine::PhysicsWorld::Install(*eng);
  engine::TweenRunner::Install(*eng);
  engine::Audio::Install(*eng, true);
  engine::RenderPipeline::Install(*eng, *device);
  engine::WidgetSystem::Install(*eng);
  engine::Input::Install(*eng);
  store = std::make_unique<engine::AssetStore>();
  ASSERT_TRUE(engine::LoadScene(*store, "Scenes/Main", &eng->GetScene()));

  // Until the game reaches Prepare (the asset files are read on worker threads).
  for (int frame = 0; frame < 20000; ++frame) {
    if (FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Prepare) break;
    eng->Frame(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_NE(FrameWork::gGame, nullptr);
  ASSERT_EQ(FrameWork::gGame->GetGameState(), eGameState::Prepare);

  PlayerSystem* p = FrameWork::gPlayer;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->BestScore(), 42);
  EXPECT_EQ(p->Point(), 500);
  EXPECT_EQ(p->Level(), 3);
  EXPECT_EQ(std::vector<int>(p->MyFishList().begin(), p->MyFishList().end()), (std::vector<int>{1, 12}));
  EXPECT_EQ(p->CurrentFishId(), 12);
  std::set<engine::GameObject*> fish(p->FishList().begin(), p->FishList().end());
  EXPECT_EQ(fish.size(), 30u);
  EXPECT_FALSE(fish.contains(nullptr));
  for (int id = 1; id <= PlayerSystem::kFishCount; ++id)
    EXPECT_EQ(p->GetFish(id)->ActiveSelf(), id == 12) << "fish " << id;

  UILoad* load = FrameWork::gUI ? FrameWork::gUI->GetComponent<UILoad>("_Load") : nullptr;
  ASSERT_NE(load, nullptr);
  // Ground and start 4 each, 20 areas 2 each, 30 fish 2 each: a full bar and a little more.
  EXPECT_EQ(load->ProgressValue(), 4 + 4 + 20 * 2 + 30 * 2);
  for (const engine::LogLine& line : engine::Log::Captured())
    if (line.level != engine::LogLevel::Info) {
      EXPECT_EQ(line.text.find("PlayerSystem"), std::string::npos) << line.text;
    }
}

}  // namespace
}  // namespace reef::test
