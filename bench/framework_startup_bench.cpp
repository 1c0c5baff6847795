// Start-up of the whole framework headless, with the real assets: frames and milliseconds from the
// first frame to the Loading state.
#include <benchmark/benchmark.h>

#include "bench/support/GameBoot.h"
#include "game/GameSystem.h"

namespace {

void BM_StartupToLoading(benchmark::State& state) {
  double frames = 0;
  for (auto _ : state) {
    engine::Engine e;
    bench::BootFramework(e);
    int n = 0;
    while (!(reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == reef::eGameState::Loading) && n < 1000) {
      e.Frame(1.0 / 60);
      ++n;
    }
    frames = n;
    state.PauseTiming();
    e.Quit();
    engine::Audio::Shutdown();
    state.ResumeTiming();
  }
  state.counters["frames_to_loading"] = frames;
}
BENCHMARK(BM_StartupToLoading)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
