#pragma once
// Small fixtures for the game run's components: an engine with physics and tweens, the game's
// collision layers, and a GameSystem whose state can be set without running the state tasks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/RenderSettings.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace gametest {

// The game's layers, as the settings name them.
enum Layer { kDefault = 0, kPlayer = 1, kSensor = 2, kObstacle = 3, kPickup = 4, kBounds = 5 };

// A game system whose state tasks do nothing, so that a test sets the state and the counters.
class StubGame : public reef::GameSystem {
  ENGINE_COMPONENT(StubGame)
 public:
  engine::Task LoadingState() override { co_return; }
  engine::Task PrepareState() override { co_return; }
  engine::Task PlayingState(bool) override { co_return; }
  engine::Task GameOverState() override { co_return; }

  void SetPlayTime(float seconds) { playTime = seconds; }
  std::vector<reef::Area*>& Areas() { return _areaList; }
  std::vector<reef::Area*>& Pool() { return _activeAreaList; }
};

// Physics with the game's layers, and tweens (kept out of this header: the physics and render
// headers do not mix in one file).
void InstallModules(engine::Engine& eng);

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::StartCapture();
    InstallModules(eng);
    driver = std::make_unique<engine::HeadlessDriver>(eng);
    auto* go = eng.GetScene().CreateObject("Game");
    game = go->AddComponent<StubGame>();
    reef::FrameWork::gGame = game;
  }
  void TearDown() override {
    reef::FrameWork::gGame = nullptr;
    eng.GetScene().Clear();
    engine::Log::StopCapture();
  }

  void Frames(int n) { driver->Run(n); }
  // Frames of dt until `seconds` of game clock have passed.
  void Seconds(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += static_cast<float>(driver->Dt())) driver->Step();
  }
  std::vector<std::string> Logged(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const engine::LogLine& line : engine::Log::Captured())
      if (line.level == level) out.push_back(line.text);
    return out;
  }

  engine::Engine eng;
  std::unique_ptr<engine::HeadlessDriver> driver;
  StubGame* game = nullptr;
};

}  // namespace gametest
