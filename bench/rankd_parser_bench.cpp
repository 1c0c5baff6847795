// Ranking server request parsing: a well-formed "100" body, and bodies of many keys (what a
// raised --max-body-bytes lets a client send), whose cost must grow linearly with the key count.
#include <benchmark/benchmark.h>

#include <string>

#include "ranking/RequestSigning.h"
#include "server/RequestParser.h"

namespace {

void BM_ParseSubmit(benchmark::State& state) {
  const std::string body = rankd::SignedRequestBody(rankd::GenerateKeyPair(), "100", "Nemo",
                                                    "1234", 1'700'000'000'000);
  for (auto _ : state) benchmark::DoNotOptimize(rankd::ParseRequest(body, {}));
}
BENCHMARK(BM_ParseSubmit);

// {"k0":"","k1":"",...}: every key distinct, so the duplicate check has to remember them all.
void BM_ParseManyKeys(benchmark::State& state) {
  std::string body = "{";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (i) body += ',';
    body += "\"k" + std::to_string(i) + "\":\"\"";
  }
  body += "}";
  for (auto _ : state) benchmark::DoNotOptimize(rankd::ParseRequest(body, {}));
  state.SetComplexityN(state.range(0));
  state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ParseManyKeys)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
