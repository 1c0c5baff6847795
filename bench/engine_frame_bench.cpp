// A frame over 1,000 active behaviours and 1,000 waiting tasks: nanoseconds per behaviour update
// and heap allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace {

class Mover : public engine::Behaviour {
  ENGINE_COMPONENT(Mover)
  float phase = 0;
  void Update() override {
    phase += 0.01f;
    engine::Vector3 p = GetTransform().LocalPosition();
    p.x += phase;
    GetTransform().SetLocalPosition(p);
  }
};

class Waiter : public engine::Behaviour {
  ENGINE_COMPONENT(Waiter)
  int ticks = 0;
  void Start() override { StartTask(Loop()); }
  engine::Task Loop() {
    for (;;) {
      co_await engine::NextFrame{};
      ++ticks;
    }
  }
};

void Build(engine::Engine& e, int behaviours, int tasks) {
  for (int i = 0; i < behaviours; ++i) e.GetScene().CreateObject("m")->AddComponent<Mover>();
  for (int i = 0; i < tasks; ++i) e.GetScene().CreateObject("w")->AddComponent<Waiter>();
  for (int i = 0; i < 3; ++i) e.Frame(1.0 / 60);  // warm: Start, first task steps
}

void BM_Frame(benchmark::State& state) {
  engine::Engine e;
  const int n = static_cast<int>(state.range(0));
  Build(e, n, n);
  std::uint64_t allocs = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    std::uint64_t before = bench::AllocationCount();
    e.Frame(1.0 / 60);
    allocs += bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  // Frame time over the 16.7 ms budget of 60 frames per second.
  state.counters["budget_ratio"] =
      benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Updates only (no tasks), to report the cost of one behaviour update.
void BM_BehaviourUpdate(benchmark::State& state) {
  engine::Engine e;
  const int n = static_cast<int>(state.range(0));
  Build(e, n, 0);
  for (auto _ : state) e.Frame(1.0 / 60);
  // Seconds per behaviour update (printed with an SI prefix: "11n" is 11 ns).
  state.counters["s_per_update"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdate)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
