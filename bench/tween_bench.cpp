// 1,000 running tweens (transform moves, scales, floats, ints; both clocks) advanced once per
// frame: nanoseconds per tween step and heap allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

namespace {

void BM_TweenStep(benchmark::State& state) {
  engine::Engine e;
  engine::TweenRunner::Install(e);
  const int n = static_cast<int>(state.range(0));
  // Sized up front because the tweens keep pointers to the elements; growing either vector later
  // would leave them dangling.
  std::vector<float> floats(static_cast<size_t>(n));
  std::vector<int> ints(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto* go = e.GetScene().CreateObject("t");
    float* f = &floats[static_cast<size_t>(i)];
    int* k = &ints[static_cast<size_t>(i)];
    // With n = 1000 each kind gets 250 tweens. Each lasts 1e6 seconds, or 60 million steps of 1/60
    // s, so they keep running throughout the measurement.
    switch (i % 4) {
      case 0: engine::Tween::LocalMoveX(go->GetTransform(), 100.0f, 1e6f); break;
      case 1: engine::Tween::LocalScale(go->GetTransform(), {3, 3, 3}, 1e6f).SetEase(engine::Ease::OutElastic); break;
      case 2:
        engine::Tween::Float(*go, [f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 1e6f)
            .SetClock(engine::TweenClock::Real);
        break;
      default: engine::Tween::Int(*go, [k] { return *k; }, [k](int v) { *k = v; }, 1000, 1e6f); break;
    }
  }
  engine::TweenRunner& runner = e.Tweens();
  // Steps taken before counting, so work done on the first advances is not charged to the steady
  // state.
  for (int i = 0; i < 3; ++i) runner.Advance(1.0f / 60, 1.0f / 60);
  std::uint64_t allocs = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    std::uint64_t before = bench::AllocationCount();
    // Called directly rather than through a whole engine frame, so just the tweens are measured;
    // the two steps feed the two clocks.
    runner.Advance(1.0f / 60, 1.0f / 60);
    allocs += bench::AllocationCount() - before;
    ++steps;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(steps);
  state.counters["active"] = static_cast<double>(runner.ActiveCount());
  // Seconds per tween step (printed with an SI prefix: "20n" is 20 ns).
  state.counters["s_per_tween"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
