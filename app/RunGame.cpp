#include <chrono>
#include <thread>

#include "app/Options.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessDriver.h"

namespace reef::app {

int RunGame(const Options& options) {
  if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
    engine::Log::Error("cannot open the log file {}", options.logFile);
    return 1;
  }
  engine::Engine engine;
  engine::AssetStore store;
  if (!engine::LoadScene(store, "Scenes/Main", &engine.GetScene()))
    engine::Log::Error("the first scene 'Scenes/Main' is missing from {}", store.Root().string());

  int frames = options.frames > 0 ? options.frames : 600;
  engine::HeadlessDriver driver(engine, options.dt);
  if (options.headless) {
    int ran = driver.Run(frames);
    engine::Log::Info("headless: {} frames", ran);
  } else {
    engine::Log::Warning("no window yet: running the demo headless in real time");
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
      driver.Step();
      next += std::chrono::microseconds(static_cast<long>(options.dt * 1e6));
      std::this_thread::sleep_until(next);
    }
  }
  engine.Quit();
  return 0;
}

}  // namespace reef::app
