#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "app/Autopilot.h"
#include "app/Tour.h"
#include "app/Options.h"
#include "engine/asset/AssetStore.h"
#include "engine/asset/SceneLoader.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/StopSignals.h"
#include "engine/platform/Window.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "engine/widgets/UIAtlas.h"
#include "framework/GameSettings.h"
#include "player/FishIcons.h"

namespace reef::app {
namespace {

}  // namespace

bool LoadSettings(const Options& options) {
  engine::Settings& s = engine::Settings::Get();
  DeclareGameSettings(s);
  if (!options.config.empty()) {
    if (!s.LoadFile(options.config)) return false;
  } else if (std::filesystem::exists("config/reefdash.json")) {
    s.LoadFile("config/reefdash.json");
  }
  s.ApplyEnvironment();
  for (const std::string& assignment : options.settings)
    if (!s.ApplyAssignment(assignment)) return false;
  s.WarnUnknownKeys();
  if (options.seedGiven) s.Set("game.seed", options.seed);
  return true;
}

namespace {

void LoadFirstScene(const Options& options, engine::Engine& engine, engine::AssetStore& store) {
  if (options.gallery) {
    reef::PaintFishPictures(engine::UIAtlas::Default());  // the gallery shows the game's fish pictures
    if (!engine::Instantiate(store.Load<engine::Template>("UI/Gallery")))
      engine::Log::Error("the widget gallery 'UI/Gallery' is missing from {}", store.Root().string());
    return;
  }
  if (!engine::LoadScene(store, "Scenes/Main", &engine.GetScene()))
    engine::Log::Error("the first scene 'Scenes/Main' is missing from {}", store.Root().string());
}

Autopilot::Config AutopilotConfig(const Options& options) {
  Autopilot::Config c{options.autopilot, options.seed, options.giveUp};
  Autopilot::ParsePlayer(options.player, c.player);
  c.reaction = static_cast<float>(options.reaction);
  return c;
}

// The end of a session: the quit hooks, the scene (its renderers go before the window's
// renderer), then everything the session changed reaches the disk; what cannot is logged as an
// error, and the bot's session fails on it.
int EndSession(const Options& options, engine::Engine& engine, int code) {
  engine.Quit();
  engine.GetScene().Clear();
  if (!engine.ClosePrefs() && options.autopilot > 0) {
    engine::Log::Error("Autopilot: the profile was not saved at the end of the session");
    return 1;
  }
  return code;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The manual clock's steps: --dt, or with --dt-jitter irregular ones around it (from --seed).
class Steps {
 public:
  explicit Steps(const Options& o) : dt_(o.dt), jitter_(o.dtJitter), random_(o.seed) {}
  double Next() { return jitter_ > 0 ? dt_ * (1 + jitter_ * spread_(random_)) : dt_; }

 private:
  double dt_, jitter_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> spread_{-1.0, 1.0};
};

// The bot's runs on the manual clock, as fast as the frames go.
int RunAutopilot(const Options& options, engine::Engine& engine, engine::HeadlessDriver& driver) {
  Autopilot pilot(engine, AutopilotConfig(options));
  Steps steps(options);
  // A bound far beyond any honest session: twenty minutes of play per run.
  const long long limit = static_cast<long long>(options.autopilot) * 20 * 60 / options.dt + 36000;
  for (long long frame = 0; !pilot.Done() && !engine.QuitRequested(); ++frame) {
    if (frame >= limit) {
      engine::Log::Error("Autopilot: {} runs did not end within {} frames", options.autopilot, limit);
      return 1;
    }
    const Clock::time_point start = Clock::now();
    driver.Step(steps.Next());
    pilot.FrameTook(Seconds(Clock::now() - start));
  }
  return pilot.Done() ? pilot.ExitCode() : 1;
}

// The screens one by one while the bot plays, each picture taken after its frame is drawn.
int RunTour(const Options& options, engine::Engine& engine, engine::HeadlessDriver& driver,
            engine::RenderDevice& device) {
  Tour tour(engine, options.tour, [&](const std::filesystem::path& file) { return device.SaveScreenshot(file.string()); });
  const long long limit = static_cast<long long>(30 * 60 / options.dt);  // half an hour of play
  for (long long frame = 0; !tour.Done() && !engine.QuitRequested(); ++frame) {
    if (frame >= limit) {
      engine::Log::Error("Tour: the screens did not all come up within {} frames", limit);
      return 1;
    }
    const Clock::time_point start = Clock::now();
    driver.Step(tour.FrameSeconds(driver.Dt()));
    tour.FrameTook(Seconds(Clock::now() - start));
    tour.AfterFrame();
  }
  return tour.ExitCode();
}

// Headless: the software renderer into an offscreen surface, a manual clock, and a PNG of the
// last frame when asked.
int RunHeadless(const Options& options) {
  engine::Window::Config size = engine::Window::ConfigFromSettings();
  auto device = engine::RenderDevice::CreateOffscreen(size.width, size.height);
  if (!device) return 1;
  int code = 0;
  engine::InstallStopSignals();  // SIGTERM / Ctrl-C end the session cleanly
  {
    engine::Engine engine;
    engine.SetPrefs(engine::SecurePrefs::OpenDefault());
    engine.InstallStandardModules(device.get(), true);
    LoadFirstScene(options, engine, engine.Assets());
    engine::HeadlessDriver driver(engine, options.dt);
    if (!options.tour.empty()) {
      code = RunTour(options, engine, driver, *device);
    } else if (options.autopilot > 0) {
      code = RunAutopilot(options, engine, driver);
    } else {
      int ran = driver.Run(options.frames > 0 ? options.frames : 600);
      engine::Log::Info("headless: {} frames", ran);
    }
    if (!options.screenshot.empty() && !device->SaveScreenshot(options.screenshot)) code = 1;
    code = EndSession(options, engine, code);
  }
  return code;
}

constexpr int kNoWindow = -1;

// What a window session holds, on the heap: in the browser the page runs the frames after
// Window::Run has handed over the loop, so nothing of it may live on the caller's stack.
struct WindowSession {
  engine::Engine engine;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<Autopilot> pilot;
  Clock::time_point frameStart;
  engine::Subscription begin, end;
};

// A window with the real clock, until it is closed (or for --frames frames); kNoWindow when no
// window can be opened.
int RunWindow(const Options& options) {
  auto session = std::make_unique<WindowSession>();
  engine::Engine& engine = session->engine;
  session->window = engine::Window::Open(engine, engine::Window::ConfigFromSettings());
  if (!session->window) return kNoWindow;
  engine::Window& window = *session->window;
  engine.SetPrefs(engine::SecurePrefs::OpenDefault());
  engine.InstallStandardModules(&window.Device(), false);
  LoadFirstScene(options, engine, engine.Assets());
  WindowSession* s = session.get();
  if (options.autopilot > 0) {
    // The bot plays on the real clock; a frame is timed from its poll to its present.
    s->begin = engine.Hooks().poll.Connect([s] { s->frameStart = Clock::now(); });
    s->pilot = std::make_unique<Autopilot>(engine, AutopilotConfig(options));
    s->end = engine.Hooks().present.Connect([s] { s->pilot->FrameTook(Seconds(Clock::now() - s->frameStart)); });
    window.Run(0);
    return EndSession(options, engine, s->pilot->Done() ? s->pilot->ExitCode() : 1);
  }
  if (options.screenshot.empty() || options.frames <= 0) {
    if (!options.screenshot.empty()) engine::Log::Warning("a window screenshot needs --frames");
    window.Run(options.frames);
  } else {
    window.Run(options.frames - 1);
    window.Device().RequestScreenshot(options.screenshot);
    window.Run(1);
  }
  return EndSession(options, engine, 0);
}

}  // namespace

int RunGame(const Options& options) {
  if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
    engine::Log::Error("cannot open the log file {}", options.logFile);
    return 1;
  }
  if (!options.replay.empty() || !options.verify.empty()) return RunReplayFile(options);
  if (!LoadSettings(options)) return 1;
  const bool headless = options.headless || !options.tour.empty();
  // Headless nothing reads SDL's event queue, where its signal handlers would turn Ctrl-C and
  // SIGTERM into a quit event: let the signals end the process as they do any tool's.
  if (headless) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  int code = headless ? kNoWindow : RunWindow(options);
  if (code == kNoWindow) {
    if (!options.headless) engine::Log::Warning("no window can be opened here: running headless instead");
    code = RunHeadless(options);
  }
  engine::Engine::ShutdownStandardModules();
  SDL_Quit();  // everything made with SDL is gone by now
  return code;
}

}  // namespace reef::app
