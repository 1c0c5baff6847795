#include "tests/support/BootedGame.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"

namespace reef::test {

void BootedGame::SetUp() {
  engine::Log::StartCapture();
  if (options_.appSettings) {
    const char* source = std::getenv("REEF_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine::Settings::Get().LoadFile(std::string(source) + "/config/reefdash.json"));
  }
  dir = std::filesystem::temp_directory_path() /
        ("reef-boot-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  device = engine::RenderDevice::CreateOffscreen(options_.width, options_.height);
  ASSERT_NE(device, nullptr);
  // The runs' seeds too: a test's course is the same every time it runs.
  engine::Settings::Get().Set("game.seed", options_.seed.value_or(1));
  eng = std::make_unique<engine::Engine>();
  if (options_.savedPrefs) eng->SetPrefs(std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kPrefsKey));
  eng->InstallStandardModules(device.get(), true);
  driver = std::make_unique<engine::HeadlessDriver>(*eng);
  if (options_.seed) engine::Random::Seed(*options_.seed);
}

void BootedGame::TearDown() {
  engine::Settings::Get().Erase("game.seed");
  if (eng) {
    eng->Quit();
    eng->GetScene().Clear();
  }
  driver.reset();
  eng.reset();
  device.reset();
  engine::Engine::ShutdownStandardModules();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  engine::Log::StopCapture();
}

void BootedGame::BootToMenu() {
  ASSERT_TRUE(engine::LoadScene(engine::Assets(), "Scenes/Main", &eng->GetScene()));
  ASSERT_TRUE(RunUntil([] {
    return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Prepare;
  })) << "the game did not reach Prepare";
  ASSERT_NE(FrameWork::gPlayer, nullptr);
}

bool BootedGame::RunUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    driver->Step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace reef::test
