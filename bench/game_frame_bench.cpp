// The game run's frame: the real first scene with the real course and fish, headless without
// rendering (the game's own per-frame work: the state task, areas sliding and choosing their
// successors, the fish's steering and contacts, physics, camera, sound and tasks). Reports the
// frame's cost as a ratio to the 16.7 ms of a 60 Hz frame and the heap allocations per steady
// frame; and the loading of the course and the fish (frames and milliseconds to the menu).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "bench/support/AllocCounter.h"
#include "engine/asset/DefaultAssets.h"
#include "engine/asset/SceneLoader.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/tween/TweenRunner.h"
#include "framework/FrameWork.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr double kBudget = 1.0 / 60;  // seconds of one 60 Hz frame

// The engine with the modules a run needs (no renderer: the frame's game work only).
struct Game {
  engine::Engine e;
  Game() {
    engine::Log::SetConsole(std::getenv("REEF_BENCH_LOG") != nullptr);
    for (const char* path : {"config/reefdash.json", "../config/reefdash.json"})
      if (std::filesystem::exists(path)) {
        engine::Settings::Get().LoadFile(path);
        break;
      }
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::PhysicsWorld::Install(e);
    engine::TweenRunner::Install(e);
    engine::Audio::Install(e, true);
    engine::Input::Install(e);
  }
  ~Game() {
    e.Quit();
    e.GetScene().Clear();
    engine::Audio::Shutdown();
  }
  reef::GameSystem* game() const { return reef::FrameWork::gGame; }
  reef::eGameState State() const { return game() ? game()->GetGameState() : reef::eGameState::None; }
  // Frames until the menu (Prepare) is up, paced at 60 frames per second of real time as in
  // the game (the assets arrive asynchronously); -1 when it did not come within 60 s.
  int LoadToMenu() {
    if (!engine::LoadScene(engine::Assets(), "Scenes/Main", &e.GetScene())) return -1;
    auto next = std::chrono::steady_clock::now();
    for (int n = 1; n <= 3600; ++n) {
      e.Frame(kDt);
      if (State() == reef::eGameState::Prepare) return n;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    return -1;
  }
  void Seconds(double s) {
    for (double t = 0; t < s; t += kDt) e.Frame(kDt);
  }
};

void BM_LoadCourseAndFish(benchmark::State& state) {
  double frames = 0, ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Game>();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    frames = g->LoadToMenu();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.counters["frames_to_menu"] = frames;
  state.counters["ms_to_menu"] = ms;
}
BENCHMARK(BM_LoadCourseAndFish)->Unit(benchmark::kMillisecond)->Iterations(3);

// A run in progress, the fish kept clear of the course (no crash, no pickup): every course area
// has been on the course once before the measured frames, as in any long run.
void BM_PlayingFrame(benchmark::State& state) {
  Game g;
  if (g.LoadToMenu() < 0) {
    state.SkipWithError("the first scene did not reach the menu");
    return;
  }
  g.Seconds(0.5);
  reef::PlayerSystem* player = reef::FrameWork::gPlayer;
  engine::GameObject* fish = player ? player->GetPlayer() : nullptr;
  if (!fish) {
    state.SkipWithError("no fish");
    return;
  }
  fish->SetActive(false);
  g.game()->SetGameState(reef::eGameState::Playing, false);
  g.Seconds(4.0);
  std::set<reef::Area*> seen;
  for (int f = 0; f < 60 * 600 && seen.size() < g.game()->AreaList().size(); ++f) {
    fish->GetTransform().SetPosition({0, 20, 0});
    g.e.Frame(kDt);
    for (reef::Area* a : g.game()->ActiveAreaList())
      if (a->GetGameObject().ActiveSelf()) seen.insert(a);
  }
  g.Seconds(2.0);
  if (g.State() != reef::eGameState::Playing) {
    state.SkipWithError("the run ended during the warm-up");
    return;
  }

  const std::uint64_t allocs0 = bench::AllocationCount();
  const auto t0 = std::chrono::steady_clock::now();
  std::int64_t frames = 0;
  for (auto _ : state) {
    g.e.Frame(kDt);
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::uint64_t allocs = bench::AllocationCount() - allocs0;

  int onCourse = g.game()->StartArea()->GetGameObject().ActiveSelf() ? 1 : 0;
  for (reef::Area* a : g.game()->ActiveAreaList()) onCourse += a->GetGameObject().ActiveSelf() ? 1 : 0;
  state.counters["frame_ratio_to_16.7ms"] = seconds / static_cast<double>(frames) / kBudget;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["areas_seen"] = static_cast<double>(seen.size());
  state.counters["areas_on_course"] = onCourse;
  if (g.State() != reef::eGameState::Playing) state.SkipWithError("the run ended while measured");
}
BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
