// The window's frame pacer at 60 frames per second with a frame of 5 ms of work: the main
// thread's CPU time spent waiting, per second of wall time (cpu_s_per_s; the work itself is left
// out), and how late it wakes after each deadline (mean and worst, microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/platform/FramePacer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Busy work standing in for a frame (it is not counted as pacing).
void Work(std::chrono::microseconds d) {
  const auto until = Clock::now() + d;
  while (Clock::now() < until) benchmark::ClobberMemory();
}

void BM_FramePacer60(benchmark::State& state) {
  engine::FramePacer pacer;
  double cpu = 0, wall = 0, lateSum = 0, lateWorst = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    Work(std::chrono::microseconds(5000));
    const double c0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    pacer.Wait(60);
    const auto t1 = Clock::now();
    cpu += ThreadCpuSeconds() - c0;
    wall += std::chrono::duration<double>(t1 - t0).count() + 0.005;
    const double late = std::chrono::duration<double, std::micro>(t1 - pacer.Deadline()).count();
    lateSum += late;
    lateWorst = std::max(lateWorst, late);
    ++frames;
  }
  state.counters["cpu_s_per_s"] = wall > 0 ? cpu / wall : 0;
  state.counters["late_us_mean"] = frames ? lateSum / static_cast<double>(frames) : 0;
  state.counters["late_us_worst"] = lateWorst;
}
BENCHMARK(BM_FramePacer60)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
