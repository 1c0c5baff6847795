// The sound system in steady play: one new sound per frame (music plus ten to twenty effects in
// use, reported as busy_players). Allocations per
// steady-state frame and microseconds per frame for the system and player steps.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"
#include "bench/support/GameBoot.h"
#include "data/gmSoundSystem.h"

namespace {

void BM_SoundSteadyPlay(benchmark::State& state) {
  engine::Engine e;
  bench::BootFramework(e);
  for (int i = 0; i < 300 && !(reef::FrameWork::gSound && reef::FrameWork::gSound->IsAvailable()); ++i) e.Frame(1.0 / 60);
  reef::gmSoundSystem& sound = *reef::FrameWork::gSound;
  sound.Play("BGM_001", 0.5f, 0.5f);
  const char* effects[] = {"Ui_Btn001", "Point_001", "Drag_001"};
  // Warm the pool: ten busy players.
  int k = 0;
  for (int i = 0; i < 120; ++i) {
    sound.Play(effects[k++ % 3]);
    e.Frame(1.0 / 60);
  }
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    std::uint64_t before = bench::AllocationCount();
    sound.Play(effects[k++ % 3]);
    e.Frame(1.0 / 60);
    allocs += bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["busy_players"] = static_cast<double>(sound.Playing().size());
  e.Quit();
  engine::Audio::Shutdown();
}
BENCHMARK(BM_SoundSteadyPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
