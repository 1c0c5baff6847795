#include <SDL2/SDL.h>

#include <filesystem>

#include "app/EngineModules.h"
#include "app/Options.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderDevice.h"

namespace reef::app {
namespace {

bool LoadSettings(const Options& options) {
  engine::Settings& s = engine::Settings::Get();
  if (!options.config.empty()) {
    if (!s.LoadFile(options.config)) return false;
  } else if (std::filesystem::exists("config/reefdash.json")) {
    s.LoadFile("config/reefdash.json");
  }
  s.ApplyEnvironment();
  for (const std::string& assignment : options.settings)
    if (!s.ApplyAssignment(assignment)) return false;
  return true;
}

void LoadFirstScene(const Options& options, engine::Engine& engine, engine::AssetStore& store) {
  if (options.gallery) {
    if (!engine::Instantiate(store.Load<engine::Template>("UI/Gallery")))
      engine::Log::Error("the widget gallery 'UI/Gallery' is missing from {}", store.Root().string());
    return;
  }
  if (!engine::LoadScene(store, "Scenes/Main", &engine.GetScene()))
    engine::Log::Error("the first scene 'Scenes/Main' is missing from {}", store.Root().string());
}

// Headless: the software renderer into an offscreen surface, a manual clock, and a PNG of the
// last frame when asked.
int RunHeadless(const Options& options) {
  engine::Window::Config size = engine::Window::ConfigFromSettings();
  auto device = engine::RenderDevice::CreateOffscreen(size.width, size.height);
  if (!device) return 1;
  int code = 0;
  {
    engine::Engine engine;
    InstallEngineModules(engine, *device, true);
    LoadFirstScene(options, engine, engine::Assets());
    engine::HeadlessDriver driver(engine, options.dt);
    int ran = driver.Run(options.frames > 0 ? options.frames : 600);
    engine::Log::Info("headless: {} frames", ran);
    if (!options.screenshot.empty() && !device->SaveScreenshot(options.screenshot)) code = 1;
    engine.Quit();
  }
  return code;
}

constexpr int kNoWindow = -1;

// A window with the real clock, until it is closed (or for --frames frames); kNoWindow when no
// window can be opened.
int RunWindow(const Options& options) {
  engine::Engine engine;
  auto window = engine::Window::Open(engine, engine::Window::ConfigFromSettings());
  if (!window) return kNoWindow;
  InstallEngineModules(engine, window->Device(), false);
  LoadFirstScene(options, engine, engine::Assets());
  if (options.screenshot.empty() || options.frames <= 0) {
    if (!options.screenshot.empty()) engine::Log::Warning("a window screenshot needs --frames");
    window->Run(options.frames);
  } else {
    window->Run(options.frames - 1);
    window->Device().RequestScreenshot(options.screenshot);
    window->Run(1);
  }
  engine.Quit();
  engine.GetScene().Clear();  // the scene's renderers go before the window's renderer
  return 0;
}

}  // namespace

int RunGame(const Options& options) {
  if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
    engine::Log::Error("cannot open the log file {}", options.logFile);
    return 1;
  }
  if (!LoadSettings(options)) return 1;
  int code = options.headless ? kNoWindow : RunWindow(options);
  if (code == kNoWindow) {
    if (!options.headless) engine::Log::Warning("no window can be opened here: running headless instead");
    code = RunHeadless(options);
  }
  ShutdownEngineModules();
  SDL_Quit();  // everything made with SDL is gone by now
  return code;
}

}  // namespace reef::app
