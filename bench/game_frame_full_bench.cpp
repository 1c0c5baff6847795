// The whole game frame mid-run at 1280×720: the real first scene with the course, the fish, its
// particles and the HUD, steered by the autopilot through the interface as a player would.
// BM_GameFrameSim runs the frame without the render pipeline (the game's simulation, physics,
// tweens, widgets' layout, input); BM_GameFrameSoftware runs the whole software-rendered frame.
// Both report budget_ratio (frame time / 16.7 ms) and allocs_per_frame over steady frames of
// play; the bot's own thinking and its allocations are left out of both figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Autopilot.h"
#include "bench/support/AllocCounter.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/services/Vibration.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDt = 1.0 / 60;
constexpr double kBudget = 1.0 / 60;

struct Session {
  std::unique_ptr<engine::RenderDevice> device;
  engine::Engine e;
  std::unique_ptr<reef::app::Autopilot> bot;
  engine::Subscription before, after;
  Clock::time_point botStart;
  Clock::duration botTime{};
  std::uint64_t botAllocStart = 0, botAllocs = 0;

  explicit Session(bool render) {
    engine::Log::SetConsole(std::getenv("REEF_BENCH_LOG") != nullptr);
    for (const char* path : {"config/reefdash.json", "../config/reefdash.json"})
      if (std::filesystem::exists(path)) {
        engine::Settings::Get().LoadFile(path);
        break;
      }
    engine::Settings::Get().ApplyAssignment("ads.provider=\"none\"");
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::PhysicsWorld::Install(e);
    engine::TweenRunner::Install(e);
    engine::Audio::Install(e, true);
    if (render) {
      device = engine::RenderDevice::CreateOffscreen(1280, 720);
      if (device) engine::RenderPipeline::Install(e, *device);
    }
    engine::WidgetSystem::Install(e);
    engine::Input::Install(e);
    // The bot acts in the poll step; the two brackets around it take its share out.
    before = e.Hooks().poll.Connect([this] {
      botStart = Clock::now();
      botAllocStart = bench::AllocationCount();
    });
    bot = std::make_unique<reef::app::Autopilot>(e, reef::app::Autopilot::Config{1000, 9});
    after = e.Hooks().poll.Connect([this] {
      botTime += Clock::now() - botStart;
      botAllocs += bench::AllocationCount() - botAllocStart;
    });
  }
  ~Session() {
    e.Quit();
    e.GetScene().Clear();
    engine::Audio::Shutdown();
    engine::Vibration::Shutdown();
  }
  reef::eGameState State() const {
    return reef::FrameWork::gGame ? reef::FrameWork::gGame->GetGameState() : reef::eGameState::None;
  }
  // Frames until a run has been going for `seconds` (false when it does not come to that).
  bool IntoRun(double seconds) {
    for (int f = 0; f < 60 * 600; ++f) {
      if (State() == reef::eGameState::Playing && reef::FrameWork::gGame->PlayTime() >= seconds) return true;
      e.Frame(kDt);
    }
    return false;
  }
};

void GameFrame(benchmark::State& state, bool render) {
  Session s(render);
  if (render && !s.device) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  if (!engine::LoadScene(engine::Assets(), "Scenes/Main", &s.e.GetScene()) || !s.IntoRun(8)) {
    state.SkipWithError("the game did not get into a run");
    return;
  }
  double frameSeconds = 0;
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    if (s.State() != reef::eGameState::Playing || reef::FrameWork::gGame->PlayTime() < 8) {
      state.PauseTiming();  // between runs: back into the next one, unmeasured
      s.IntoRun(8);
      state.ResumeTiming();
    }
    s.botTime = {};
    s.botAllocs = 0;
    const std::uint64_t a0 = bench::AllocationCount();
    const Clock::time_point t0 = Clock::now();
    s.e.Frame(kDt);
    frameSeconds += std::chrono::duration<double>(Clock::now() - t0 - s.botTime).count();
    allocs += bench::AllocationCount() - a0 - s.botAllocs;
    ++frames;
  }
  if (frames == 0) return;
  state.counters["budget_ratio"] = frameSeconds / static_cast<double>(frames) / kBudget;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}

void BM_GameFrameSim(benchmark::State& state) { GameFrame(state, false); }
void BM_GameFrameSoftware(benchmark::State& state) { GameFrame(state, true); }
BENCHMARK(BM_GameFrameSim)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_GameFrameSoftware)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
