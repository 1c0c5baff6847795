#pragma once
// Small fixtures for the game run's components: an engine with physics and tweens, the game's
// collision layers, and the tests' stub game system (its state set without the state tasks).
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
#include "tests/support/StubGame.h"

namespace gametest {

// The game's layers, as the settings name them.
enum Layer { kDefault = 0, kPlayer = 1, kSensor = 2, kObstacle = 3, kPickup = 4, kBounds = 5 };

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
    game = go->AddComponent<reef::test::StubGame>();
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
  reef::test::StubGame* game = nullptr;
};

}  // namespace gametest
