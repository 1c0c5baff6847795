// The real first scene booted headless with the real assets over a store file of a temporary
// folder: BootToMenu runs the start-up until the menu's Prepare has settled.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "PlayerFixture.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace reef::test {

class BootedGame : public ::testing::Test {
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

  // Loads the first scene and runs until the game is in Prepare and the menu is up.
  void BootToMenu() {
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
    // The asset files are read on worker threads: the frames leave them a moment.
    for (int frame = 0; frame < 20000; ++frame) {
      if (FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Prepare) break;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_NE(FrameWork::gGame, nullptr);
    ASSERT_EQ(FrameWork::gGame->GetGameState(), eGameState::Prepare);
    ASSERT_NE(FrameWork::gPlayer, nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(1.0 / 60);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60) + 1); }

  std::filesystem::path dir;
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::AssetStore> store;
};

}  // namespace reef::test
