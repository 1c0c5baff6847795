// reefdash --replay FILE (the window, or --headless) and --verify FILE (the simulation alone):
// a recorded run played through the real game from its menu, compared with its file.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "engine/asset/SceneLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/StopSignals.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderDevice.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "replay/ReplayFile.h"
#include "ui/UIMenu.h"

namespace reef::app {
namespace {

struct Outcome {
  std::string refusal;                 // why the file was not played ("" when it was)
  std::optional<ReplayVerdict> verdict;
};

// The file, read and checked; the refusal in words when it cannot be played.
std::optional<Replay> ReadChecked(const std::string& path, std::string& refusal) {
  ReplayRead read = ReadReplayFile(path);
  if (!read) {
    refusal = read.reason;
    return std::nullopt;
  }
  if (read.replay.contentHash != BuildContentHash()) {
    refusal = "recorded by build " + HashHex(read.replay.contentHash) + ", this is build " + HashHex(BuildContentHash());
    return std::nullopt;
  }
  return std::move(read.replay);
}

// Arms the game's playback once the game system is there; the verdict lands in `outcome`.
class PlaybackDriver {
 public:
  PlaybackDriver(engine::Engine& engine, Replay replay, Outcome& outcome)
      : engine_(engine), replay_(std::move(replay)), outcome_(outcome) {}

  // Called between frames; false once the game has ended the playback (or cannot begin it).
  bool Continue() {
    if (engine_.QuitRequested()) return false;
    GameSystem* game = FrameWork::gGame;
    if (!armed_ && game) {
      armed_ = true;
      const bool ok = game->Runs().Arm(
          std::move(replay_),
          [] {
            if (UIMenu* menu = UIMenu::Get()) menu->OnStart();
          },
          [this](const ReplayVerdict& v) {
            outcome_.verdict = v;
            engine_.Quit();
          });
      if (!ok) {
        outcome_.refusal = "the game refused it";
        return false;
      }
    }
    return !outcome_.verdict;
  }

 private:
  engine::Engine& engine_;
  Replay replay_;
  Outcome& outcome_;
  bool armed_ = false;
};

nlohmann::ordered_json ResultJson(const ReplayResult& r) {
  return {{"seconds", r.seconds}, {"points", r.points}, {"nearMisses", r.nearMisses}, {"hit", r.hit}};
}

// Bounds far beyond the file: its frames and two minutes of frames more once the run is on, and
// two minutes of wall clock for the start-up (assets load on worker threads meanwhile).
long long FrameLimit(const Replay& r) { return static_cast<long long>(r.frames.size()) + 60 * 120; }
constexpr auto kStartUpLimit = std::chrono::seconds(120);

Outcome Play(const Options& options, Replay replay, bool simulationOnly) {
  Outcome outcome;
  const long long limit = FrameLimit(replay);
  const bool window = !simulationOnly && !options.headless;
  std::unique_ptr<engine::RenderDevice> device;
  engine::Engine engine;
  std::unique_ptr<engine::Window> win;
  if (window) {
    win = engine::Window::Open(engine, engine::Window::ConfigFromSettings());
    if (!win) engine::Log::Warning("no window can be opened here: running headless instead");
  }
  if (win) {
    engine.InstallStandardModules(&win->Device(), false);
  } else if (simulationOnly) {
    engine.InstallStandardModules(nullptr, true);  // nothing drawn, sound simulated
  } else {
    engine::Window::Config size = engine::Window::ConfigFromSettings();
    device = engine::RenderDevice::CreateOffscreen(size.width, size.height);
    if (!device) {
      outcome.refusal = "no offscreen renderer";
      return outcome;
    }
    engine.InstallStandardModules(device.get(), true);
  }
  if (!engine::LoadScene(engine.Assets(), "Scenes/Main", &engine.GetScene())) {
    outcome.refusal = "the first scene 'Scenes/Main' is missing";
    return outcome;
  }
  PlaybackDriver driver(engine, std::move(replay), outcome);
  if (win) {
    engine::Subscription check = engine.Hooks().present.Connect([&] { driver.Continue(); });
    driver.Continue();
    win->Run(0);  // until the playback quits the engine, or the window is closed
  } else {
    engine::HeadlessDriver headless(engine, options.dt);
    const auto began = std::chrono::steady_clock::now();
    long long frame = 0;
    while (driver.Continue()) {
      const bool running = FrameWork::gGame && FrameWork::gGame->Runs().PlayingBack();
      if (running || frame > 0) ++frame;  // counted from the run's start
      if (frame >= limit) {
        outcome.refusal = "the playback did not end within its frames";
        break;
      }
      if (frame == 0 && std::chrono::steady_clock::now() - began > kStartUpLimit) {
        outcome.refusal = "the game did not start the run";
        break;
      }
      headless.Step();
    }
  }
  engine.Quit();
  engine.GetScene().Clear();
  if (!outcome.verdict && outcome.refusal.empty()) outcome.refusal = "stopped before the end";
  return outcome;
}

}  // namespace

int RunReplayFile(const Options& options) {
  const bool verify = !options.verify.empty();
  const std::string& path = verify ? options.verify : options.replay;
  if (!LoadSettings(options)) return 1;
  engine::Settings& s = engine::Settings::Get();
  // The profile stays untouched: a playback's engine keeps the preference store it is made with
  // (in memory only), and shows no ads.
  s.Set("ads.provider", "none");
  if (verify) engine::Log::SetConsole(false);
  if (options.headless || verify) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  engine::InstallStopSignals();

  std::string refusal;
  std::optional<Replay> replay = ReadChecked(path, refusal);
  // Without the game's settings (its physics layers among them) the run would be another game.
  if (replay && !s.Has("physics.layers")) {
    refusal = "the game's settings (config/reefdash.json) were not found: start it from its folder or give --config";
    replay.reset();
  }
  Outcome outcome;
  if (replay) {
    const ReplayResult claimed = replay->result;
    const std::size_t frames = replay->frames.size();
    outcome = Play(options, std::move(*replay), verify);
    if (verify) {
      nlohmann::ordered_json j;
      if (outcome.verdict) {
        const ReplayVerdict& v = *outcome.verdict;
        j["verdict"] = v.matches ? "matches" : "differs";
        j["frame"] = v.frame;
        if (!v.matches) j["difference"] = v.difference;
        j["result"] = ResultJson(v.result);
      } else {
        j["verdict"] = "refused";
        j["reason"] = outcome.refusal;
      }
      j["claimed"] = ResultJson(claimed);
      j["frames"] = frames;
      j["contentHash"] = HashHex(BuildContentHash());
      std::printf("%s\n", j.dump().c_str());
    }
  } else {
    engine::Log::Error("Replay: refused: {}", refusal);
    if (verify) {
      nlohmann::ordered_json j{{"verdict", "refused"}, {"reason", refusal}, {"contentHash", HashHex(BuildContentHash())}};
      std::printf("%s\n", j.dump().c_str());
    }
  }
  engine::Engine::ShutdownStandardModules();
  SDL_Quit();
  return outcome.verdict && outcome.verdict->matches ? 0 : 1;
}

}  // namespace reef::app
