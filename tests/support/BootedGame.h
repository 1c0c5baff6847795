#pragma once
// The whole game booted headless for a test: a fresh profile in a preference store of its own,
// the engine modules the app installs over an offscreen software surface, the real first scene
// from the real assets, driven frame by frame. The ui, player and game tests share it; their
// folders add the helpers they need (clicks, runs, the fish) in fixtures derived from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/RenderDevice.h"

namespace reef::test {

struct BootOptions {
  int width = 320;  // of the offscreen surface every frame is drawn into
  int height = 180;
  // The profile in a store file of the test's folder (a second store object can open it);
  // false: in memory only.
  bool savedPrefs = true;
  // The shipped settings file (config/reefdash.json) instead of the built-in defaults.
  bool appSettings = false;
  // The shared random generator's seed; none: the engine's own. It also seeds the runs' seeds
  // (the setting "game.seed"; none: 1), so that every run of a test meets the same course.
  std::optional<std::uint64_t> seed;
};

class BootedGame : public ::testing::Test {
 protected:
  // A fixed key, so that a store object opened by the test reads what the game wrote.
  static constexpr std::string_view kPrefsKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

  explicit BootedGame(BootOptions options = {}) : options_(options) {}

  void SetUp() override;
  void TearDown() override;

  // Loads the first scene and runs until the game stands in Prepare (the menu).
  void BootToMenu();
  // Frames until `done` holds; false after `seconds` of wall clock. Start-up reads assets on
  // worker threads, so each frame leaves them a moment.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60);
  void Frames(int n) {
    for (int i = 0; i < n; ++i) driver->Step();
  }

  std::filesystem::path dir;  // the test's own folder, removed afterwards
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::HeadlessDriver> driver;

 private:
  BootOptions options_;
};

}  // namespace reef::test
