#pragma once
// The player system on a framework-like object with the real data tables, a preference store in
// a file of a temporary folder and a temporary asset folder that holds the built tables plus the
// fish templates a test asks for (each a small tree with its steering and an inactive particle
// effect).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "data/gmResourceSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "player/PlayerSystem.h"

namespace reef::test {

// A fixed key, so that a second store object opens what the first wrote.
inline constexpr std::string_view kTestPrefsKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

class TaskHost : public engine::Behaviour {
  ENGINE_COMPONENT(TaskHost)
};

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-player-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::copy(std::filesystem::path(std::getenv("REEF_ASSETS")) / "Tables", dir / "assets" / "Tables",
                          std::filesystem::copy_options::recursive);
    eng = std::make_unique<engine::Engine>();
    eng->SetAssets(std::make_unique<engine::AssetStore>(dir / "assets"));
    OpenStore();
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    FrameWork::gTable = nullptr;
    FrameWork::gResource = nullptr;
    FrameWork::gPlayer = nullptr;
    FrameWork::gGame = nullptr;
    eng.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path PrefsPath() const { return dir / "prefs.bin"; }
  // (Re)opens the default store from its file, as a new launch does.
  engine::SecurePrefs& OpenStore() {
    engine::SecurePrefs::SetDefault(nullptr);
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(PrefsPath(), kTestPrefsKey));
    return engine::SecurePrefs::Default();
  }
  static engine::SecurePrefs& Prefs() { return engine::SecurePrefs::Default(); }

  // Fish templates "Fish/FishNN" for the given ids.
  void WriteFish(const std::vector<int>& ids) {
    std::filesystem::create_directories(dir / "assets" / "Fish");
    for (int id : ids) {
      std::ofstream(dir / "assets" / "Fish" / fmt::format("Fish{:02}.json", id))
          << fmt::format(R"({{"name": "Fish{:02}", "components": [{{"type": "MyManualTranslate2D"}}],
              "children": [{{"name": "Bubbles", "active": false, "components": [{{"type": "ParticleSystem"}}]}}]}})",
                         id);
    }
  }
  void WriteAllFish() {
    std::vector<int> ids;
    for (int id = 1; id <= PlayerSystem::kFishCount; ++id) ids.push_back(id);
    WriteFish(ids);
  }

  // A fresh engine (given the last one's asset and preference stores) with the table, resource
  // and player systems; tables loaded, profile restored.
  PlayerSystem& Boot() {
    auto next = std::make_unique<engine::Engine>();
    next->SetAssets(eng->TakeAssets());
    next->SetPrefs(eng->TakePrefs());
    eng = std::move(next);
    engine::GameObject* go = eng->GetScene().CreateObject("FrameWork");
    auto* tables = go->AddComponent<gmTableSystem>();
    auto* resources = go->AddComponent<gmResourceSystem>();
    player = go->AddComponent<PlayerSystem>();
    host = go->AddComponent<TaskHost>();
    tables->Init();
    resources->Init();
    player->Init();
    FrameWork::gTable = tables;
    FrameWork::gResource = resources;
    FrameWork::gPlayer = player;
    EXPECT_TRUE(Run(tables->SysRestore()));
    EXPECT_TRUE(Run(player->SysRestore()));
    return *player;
  }
  // Boot, then the fish loading of the Loading state.
  PlayerSystem& BootAndLoadFish() {
    Boot();
    EXPECT_TRUE(Run(player->LoadingState()));
    return *player;
  }

  // Runs a task to its end on the host; false when it did not end within maxFrames. Asset files
  // are read on a worker thread, so the frames leave it a moment.
  bool Run(engine::Task task, int maxFrames = 5000) {
    auto handle = host->StartTask(std::move(task), "test");
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (!host->IsTaskRunning(handle)) return true;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return !host->IsTaskRunning(handle);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(1.0 / 60);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::ceil(s * 60)) + 1); }

  int WarningsContaining(std::string_view text) const {
    int n = 0;
    for (auto& l : engine::Log::Captured())
      n += l.level == engine::LogLevel::Warning && l.text.find(text) != std::string::npos;
    return n;
  }
  std::vector<int> Owned() const {
    return std::vector<int>(player->MyFishList().begin(), player->MyFishList().end());
  }
  std::vector<int> ActiveFish() const {
    std::vector<int> out;
    for (int id = 1; id <= PlayerSystem::kFishCount; ++id)
      if (engine::GameObject* f = player->GetFish(id); f && f->ActiveSelf()) out.push_back(id);
    return out;
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> eng;
  PlayerSystem* player = nullptr;
  TaskHost* host = nullptr;
};

}  // namespace reef::test
