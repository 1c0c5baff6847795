// The replay file's cost at the crash (the recorder encodes on the main thread, the writer
// thread does the disk work) and the verifier's read, for three minutes at 60 frames a second of
// a finger that drags in whole pixels over a clock with a little jitter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "replay/ReplayFile.h"

namespace {

reef::Replay ThreeMinutes() {
  std::mt19937 rng(5);
  std::normal_distribution<float> jitter(0, 40), push(0, 1.5f);
  reef::Replay r;
  r.fishId = 3;
  r.sensitivity = 0.16f;
  r.result = {180, 420, 160, "Jellyfish"};
  float vx = 0, vy = 0;
  for (int i = 0; i < 3 * 60 * 60; ++i) {
    vx = std::clamp(vx + push(rng), -12.0f, 12.0f);
    vy = std::clamp(vy + push(rng), -12.0f, 12.0f);
    r.frames.push_back({static_cast<std::uint32_t>(16667 + std::lround(jitter(rng))),
                        static_cast<std::int32_t>(std::lround(vx)) * reef::Replay::kSteerUnits,
                        static_cast<std::int32_t>(std::lround(vy)) * reef::Replay::kSteerUnits});
  }
  return r;
}

void BM_EncodeThreeMinutes(benchmark::State& state) {
  const reef::Replay r = ThreeMinutes();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = reef::EncodeReplay(r);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeThreeMinutes)->Unit(benchmark::kMillisecond);

void BM_DecodeThreeMinutes(benchmark::State& state) {
  const auto file = reef::EncodeReplay(ThreeMinutes());
  for (auto _ : state) {
    auto read = reef::DecodeReplay(file);
    benchmark::DoNotOptimize(read.replay.frames.data());
  }
}
BENCHMARK(BM_DecodeThreeMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
