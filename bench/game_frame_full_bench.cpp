// The whole game frame mid-run: the real first scene with the course, the fish, its particles
// and the HUD, steered by the autopilot through the interface as a player would.
// BM_GameFrameSim is the simulation plus the render preparation: the frame without a drawing
// surface (game code, physics, tweens, widgets' layout, input), then every rendering camera's
// preparation (transform, light, fog, clip, sort) at 1280×720. BM_GameFrameSoftware is the
// whole frame drawn by the software renderer at 1280×720, BM_GameFrameSoftware1080 at 1920×1080.
// budget_ratio is the mean frame time / 16.7 ms over every measured frame, p99_ratio the 99th
// percentile; allocs_per_frame counts heap allocations over the steady frames, those in which no
// scene object was created or destroyed (the game makes each pickup and crash effect from its
// template and lets it remove itself: effect_frames counts the frames that did, and
// allocs_per_effect_frame what they cost). The bot's own thinking and allocations are left out.
// Measured from 8 s into the second run, for 20 s (Sim) or 10 s (Software) of play.
// BM_MenuAfterRunSoftware (1280×720) is the end of a run: the bot lets go of the fish 10 s into
// each run, and every frame from the crash until the menu has been up for 3 s is measured (the
// course freezing, the panels fading in, the menu): worst_ratio is the slowest of them,
// worst_cpu_ratio the same in the main thread's CPU time (on a busy machine the wall clock of a
// single frame also counts the time other work held the core).
// REEF_BENCH_SCREENSHOT=file.png writes the last software-rendered frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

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
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderRegistry.h"
#include "engine/services/Vibration.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kDt = 1.0 / 60;
constexpr double kBudget = 1.0 / 60;

// CPU seconds of the calling thread: unlike the wall clock, not stretched when other work on a
// busy machine takes the core away.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Session {
  std::unique_ptr<engine::RenderDevice> device;
  engine::Engine e;
  // The simulation's own pipeline: prepares the cameras without drawing (not in the frame).
  std::unique_ptr<engine::RenderPipeline> preparation;
  std::unique_ptr<reef::app::Autopilot> bot;
  engine::Subscription before, after;
  Clock::time_point botStart;
  Clock::duration botTime{};
  double botCpuStart = 0, botCpu = 0;  // the main thread's CPU seconds
  std::uint64_t botAllocStart = 0, botAllocs = 0;

  Session(bool render, int width, int height, int giveUpAfter = reef::app::Autopilot::kGiveUpAfter) {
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
    device = engine::RenderDevice::CreateOffscreen(width, height);
    if (device && render) engine::RenderPipeline::Install(e, *device);
    if (device && !render) preparation = std::make_unique<engine::RenderPipeline>(*device, e.Rendering());
    engine::WidgetSystem::Install(e);
    engine::Input::Install(e);
    // The bot acts in the poll step; the two brackets around it take its share out.
    before = e.Hooks().poll.Connect([this] {
      botStart = Clock::now();
      botCpuStart = ThreadCpuSeconds();
      botAllocStart = bench::AllocationCount();
    });
    bot = std::make_unique<reef::app::Autopilot>(e, reef::app::Autopilot::Config{1000, 9, giveUpAfter});
    after = e.Hooks().poll.Connect([this] {
      botTime += Clock::now() - botStart;
      botCpu += ThreadCpuSeconds() - botCpuStart;
      botAllocs += bench::AllocationCount() - botAllocStart;
    });
  }
  ~Session() {
    preparation.reset();
    e.Quit();
    e.GetScene().Clear();
    engine::Audio::Shutdown();
    engine::Vibration::Shutdown();
  }
  reef::eGameState State() const {
    return reef::FrameWork::gGame ? reef::FrameWork::gGame->GetGameState() : reef::eGameState::None;
  }
  // One frame; the simulation's frame also prepares every rendering camera, by depth.
  void Frame() {
    e.Frame(kDt);
    if (!preparation) return;
    cameras.clear();
    for (engine::Camera* c : e.Rendering().Cameras())
      if (c->IsRendering()) cameras.push_back(c);
    for (size_t i = 1; i < cameras.size(); ++i)  // stable, and no buffer
      for (size_t j = i; j > 0 && cameras[j]->Depth() < cameras[j - 1]->Depth(); --j) std::swap(cameras[j], cameras[j - 1]);
    for (const engine::Camera* c : cameras) preparation->Prepare(*c, device->Width(), device->Height());
  }
  // Frames until a run has been going for `seconds` (false when it does not come to that).
  bool IntoRun(double seconds) {
    for (int f = 0; f < 60 * 600; ++f) {
      if (State() == reef::eGameState::Playing && reef::FrameWork::gGame->PlayTime() >= seconds) return true;
      Frame();
    }
    return false;
  }
  // Warm-up: one whole run, then into the next. The first five areas are then all out once
  // (an object's first activation builds its animator, particle buffers and scallop list; the
  // further areas only join after 30 s of a run, beyond what is measured).
  bool WarmUp() {
    if (!IntoRun(8)) return false;
    for (int f = 0; f < 60 * 600 && State() == reef::eGameState::Playing; ++f) Frame();
    return IntoRun(8);
  }
  // What tells a frame that created or destroyed scene objects.
  std::pair<size_t, const engine::GameObject*> SceneMark() {
    const auto& objects = e.GetScene().Objects();
    return {objects.size(), objects.empty() ? nullptr : objects.back().get()};
  }
  std::vector<engine::Camera*> cameras;
};

// The p-th fraction of the frame times (sorted in place).
double Percentile(std::vector<double>& times, double p) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, static_cast<size_t>(p * static_cast<double>(times.size())))];
}

void GameFrame(benchmark::State& state, bool render, int width = 1280, int height = 720) {
  Session s(render, width, height);
  s.cameras.reserve(16);
  if (!s.device) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  if (!engine::LoadScene(engine::Assets(), "Scenes/Main", &s.e.GetScene()) || !s.WarmUp()) {
    state.SkipWithError("the game did not get into a run");
    return;
  }
  double frameSeconds = 0;
  std::uint64_t allocs = 0, frames = 0, steadyFrames = 0, effectAllocs = 0, effectFrames = 0;
  std::vector<double> times;
  times.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    if (s.State() != reef::eGameState::Playing || reef::FrameWork::gGame->PlayTime() < 8) {
      state.PauseTiming();  // between runs: back into the next one, unmeasured
      s.IntoRun(8);
      state.ResumeTiming();
    }
    s.botTime = {};
    s.botAllocs = 0;
    const auto mark = s.SceneMark();
    const std::uint64_t a0 = bench::AllocationCount();
    const Clock::time_point t0 = Clock::now();
    s.Frame();
    const double took = std::chrono::duration<double>(Clock::now() - t0 - s.botTime).count();
    frameSeconds += took;
    const std::uint64_t made = bench::AllocationCount() - a0 - s.botAllocs;
    if (times.size() < times.capacity()) times.push_back(took);
    ++frames;
    if (s.SceneMark() == mark) {
      allocs += made;
      ++steadyFrames;
    } else {
      effectAllocs += made;
      ++effectFrames;
    }
  }
  if (frames == 0) return;
  auto per = [](std::uint64_t n, std::uint64_t d) { return d ? static_cast<double>(n) / static_cast<double>(d) : 0.0; };
  state.counters["budget_ratio"] = frameSeconds / static_cast<double>(frames) / kBudget;
  state.counters["p99_ratio"] = Percentile(times, 0.99) / kBudget;
  state.counters["allocs_per_frame"] = per(allocs, steadyFrames);
  state.counters["effect_frames"] = static_cast<double>(effectFrames);
  state.counters["allocs_per_effect_frame"] = per(effectAllocs, effectFrames);
  if (const char* shot = std::getenv("REEF_BENCH_SCREENSHOT"); shot && render) s.device->SaveScreenshot(shot);
}

// The end of a run drawn by the software renderer: each iteration is one run's crash and the
// menu's first 3 s.
void BM_MenuAfterRunSoftware(benchmark::State& state) {
  Session s(true, 1280, 720, 10);
  if (!s.device) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  if (!engine::LoadScene(engine::Assets(), "Scenes/Main", &s.e.GetScene()) || !s.IntoRun(8)) {
    state.SkipWithError("the game did not get into a run");
    return;
  }
  using reef::eGameState;
  std::vector<double> times;
  times.reserve(4096);
  double worst = 0, total = 0, worstCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();  // into a run and on until the crash, unmeasured
    s.IntoRun(1);
    for (int f = 0; f < 60 * 600 && s.State() == eGameState::Playing; ++f) s.Frame();
    state.ResumeTiming();
    int menuFrames = -1;
    for (int f = 0; f < 60 * 60 && menuFrames < 180; ++f) {
      s.botTime = {};
      s.botCpu = 0;
      const double c0 = ThreadCpuSeconds();
      const Clock::time_point t0 = Clock::now();
      s.Frame();
      const double took = std::chrono::duration<double>(Clock::now() - t0 - s.botTime).count();
      worst = std::max(worst, took);
      worstCpu = std::max(worstCpu, ThreadCpuSeconds() - c0 - s.botCpu);
      total += took;
      if (times.size() < times.capacity()) times.push_back(took);
      if (menuFrames >= 0 || s.State() == eGameState::Prepare) ++menuFrames;
    }
  }
  const auto n = static_cast<double>(times.size());
  state.counters["frames"] = n;
  state.counters["mean_ratio"] = n > 0 ? total / n / kBudget : 0;
  state.counters["p99_ratio"] = Percentile(times, 0.99) / kBudget;
  state.counters["worst_ratio"] = worst / kBudget;
  state.counters["worst_cpu_ratio"] = worstCpu / kBudget;
}

void BM_GameFrameSim(benchmark::State& state) { GameFrame(state, false); }
void BM_GameFrameSoftware(benchmark::State& state) { GameFrame(state, true); }
void BM_GameFrameSoftware1080(benchmark::State& state) { GameFrame(state, true, 1920, 1080); }
BENCHMARK(BM_GameFrameSim)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(BM_GameFrameSoftware)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_GameFrameSoftware1080)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_MenuAfterRunSoftware)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
