#pragma once
// BootedGame: the whole game booted headless from the real first scene and assets with a fresh
// profile, driven frame by frame, and a player's hand on it; the one fixture of the ui, game and
// app tests that need the whole game. It fails a test on an unexpected error line and puts the
// settings back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/InputInjector.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "framework/UICommand.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "game/PointItem.h"
#include "player/PlayerSystem.h"
#include "tests/support/ExpectedErrors.h"
#include "ui/UISystem.h"

namespace reef::test {

struct BootOptions {
  int width = 320;  // of the offscreen surface every frame is drawn into
  int height = 180;
  // The profile in a store file of the test's folder (a second store object can open it);
  // false: in memory only.
  bool savedPrefs = true;
  // The shipped settings file (config/reefdash.json) instead of the built-in defaults.
  bool appSettings = false;
  // Settings for this test ("key=value", as on the command line), after the file.
  std::vector<std::string> settings;
  // The shared random generator's seed; none: the engine's own. It also seeds the runs' seeds
  // (the setting "game.seed"; none: 1), so that every run of a test meets the same course.
  std::optional<std::uint64_t> seed;
  double dt = 1.0 / 60;  // the manual clock's step
};

// The window's size (1280 x 720, where the golden images and the clicks' pixels live) with a
// fixed seed: what the panel tests boot.
inline BootOptions WindowBoot() { return {.width = 1280, .height = 720, .seed = 7}; }

class BootedGame : public ::testing::Test {
 protected:
  // A fixed key, so that a store object opened by the test reads what the game wrote.
  static constexpr std::string_view kPrefsKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

  explicit BootedGame(BootOptions options = {}) : options_(std::move(options)) {}

  void SetUp() override;
  void TearDown() override;
  // The saved profile the game starts from, written before the engine exists (none: a first
  // start).
  virtual void Profile(engine::SecurePrefs&) {}

  // Loads the first scene (the game then starts itself frame by frame).
  void LoadFirstScene();
  // Loads the first scene and runs until the game stands in Prepare with the menu shown and
  // faded in and the fish in place.
  void BootToMenu();

  // An error line holding `text` is part of what the test does: it must be logged (at least
  // once) and fails nothing. Any other error line fails the test at its end.
  void ExpectError(std::string text) { errors_.Expect(std::move(text)); }
  std::vector<std::string> Lines(engine::LogLevel level, std::string_view with = {}) const;

  // Frames until `done` holds; false after `seconds` of wall clock. Start-up reads assets on
  // worker threads, so each frame leaves them a moment.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60);
  // Frames until `done` or `frames` frames have run (for waits on the game clock).
  bool StepUntil(const std::function<bool()>& done, int frames);
  void Frames(int n) {
    for (int i = 0; i < n; ++i) driver->Step();
  }
  // Frames of the clock's step for `seconds` of real time (the game clock may stand still).
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / options_.dt + 0.5)); }
  // Frames of `dt` until `seconds` of game clock have passed.
  void GameSeconds(float seconds, double dt = 1.0 / 60);

  // What a player does, in window pixels, each followed by a frame. Click fails the test when
  // the press does not land on that widget (another one covers it, or it is not laid out).
  engine::InputInjector& Hand() { return *hand_; }
  SDL_Point PixelOf(const engine::UIWidget& w) const;
  void Click(const engine::UIWidget& w);
  void Click(const engine::Component& c);  // the widget on c's object
  void Key(SDL_Keycode key);
  // A drag from `from` to `to` over `steps` frames.
  void Drag(SDL_Point from, SDL_Point to, int steps);

  // The game's systems, panels and fish.
  template <typename T>
  T* Panel(const char* name) const {
    return FrameWork::gUI ? FrameWork::gUI->GetComponent<T>(name) : nullptr;
  }
  bool Shown(const char* panel) const;
  GameSystem& Game() const;
  PlayerSystem& Player() const;
  eGameState State() const;
  engine::GameObject* Fish() const;
  engine::TouchInput* Touch() const;

  // A run as the menu's start button begins it (the menu hides the fish), and the seconds until
  // touch input comes on (the clock starts).
  void StartRun(bool revive = false);
  float UntilClock(float limit = 6);
  // Far above the course, where nothing reaches the fish.
  void FishOutOfHarm();
  // A scallop of a course area on the course now (brought back if it was collected).
  PointItem* ScallopOnCourse() const;

  std::filesystem::path dir;  // the test's own folder, removed afterwards
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::HeadlessDriver> driver;

 private:
  BootOptions options_;
  std::unique_ptr<engine::InputInjector> hand_;
  ExpectedErrors errors_;
  nlohmann::json settingsBefore_;
};

}  // namespace reef::test
