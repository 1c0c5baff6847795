#pragma once
// The booted game with the shipped settings and a profile in memory, and what the game tests do
// to it: boot to the settled menu, start a run as the menu's start button does, place the fish
// (out of harm's way, onto a volume) and read the course.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "framework/FrameWork.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "game/PointItem.h"
#include "player/PlayerSystem.h"
#include "tests/support/BootedGame.h"

namespace gametest {

class WholeGame : public reef::test::BootedGame {
 protected:
  WholeGame() : BootedGame({.savedPrefs = false, .appSettings = true}) {}
  explicit WholeGame(reef::test::BootOptions options) : BootedGame(options) {}

  reef::GameSystem* Game() const { return reef::FrameWork::gGame; }
  reef::PlayerSystem* Player() const { return reef::FrameWork::gPlayer; }
  engine::GameObject* Fish() const { return Player() ? Player()->GetPlayer() : nullptr; }
  reef::eGameState State() const { return Game() ? Game()->GetGameState() : reef::eGameState::None; }
  engine::TouchInput* Touch() const { return eng->GetScene().FindObjectOfType<engine::TouchInput>(); }

  // Frames of dt (default 1/60 s) until s seconds of game clock have passed.
  void Seconds(float s, double dt = 1.0 / 60) {
    const double end = engine::Time::GameTimeD() + s - 1e-4;
    while (engine::Time::GameTimeD() < end) driver->Step(dt);
  }
  // Frames until cond holds (true), or false after limit seconds of frames.
  template <typename Cond>
  bool Until(Cond cond, float limit) {
    for (int f = 0; f < static_cast<int>(limit * 60); ++f) {
      if (cond()) return true;
      driver->Step();
    }
    return cond();
  }

  // Boots to Prepare and lets the menu's Prepare settle.
  void BootToMenu() {
    BootedGame::BootToMenu();
    if (HasFatalFailure()) return;
    Seconds(0.5f);  // the player's part of Prepare (0.3 s)
    ASSERT_NE(Fish(), nullptr);
  }
  // The start button: the menu hides the fish and starts a new run.
  void StartRun(bool revive = false) {
    if (!revive && Fish()) Fish()->SetActive(false);
    Game()->SetGameState(reef::eGameState::Playing, revive);
  }
  // Runs until touch input comes on (the clock starts); the seconds it took.
  float UntilClock(float limit = 6) {
    const double from = engine::Time::GameTimeD();
    EXPECT_TRUE(Until([&] { return Touch() && Touch()->Enabled(); }, limit));
    return static_cast<float>(engine::Time::GameTimeD() - from);
  }
  // Far above the course, where nothing reaches the fish.
  void FishOutOfHarm() { Fish()->GetTransform().SetPosition({0, 20, 0}); }

  // A scallop of a course area on the course now (brought back if it was collected).
  reef::PointItem* ScallopOnCourse() const {
    std::vector<reef::Area*> areas = Game()->ActiveAreaList();
    areas.push_back(Game()->StartArea());
    for (reef::Area* a : areas)
      if (a->GetGameObject().ActiveSelf() && !a->Items().empty()) {
        reef::PointItem* item = a->Items().front();
        item->GetGameObject().SetActive(true);
        return item;
      }
    return nullptr;
  }

  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const engine::LogLine& line : engine::Log::Captured())
      if (line.level == engine::LogLevel::Error) out.push_back(line.text);
    return out;
  }

};

}  // namespace gametest
