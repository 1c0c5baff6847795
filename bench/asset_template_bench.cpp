// Building a prefab from its template: a 21-object tree (a root, four branches of five leaves),
// each object with a behaviour carrying a value, a vector and a reference. Microseconds per
// instance and heap allocations per instance; the copies are destroyed outside the timing.
#include <benchmark/benchmark.h>

#include "bench/support/AllocCounter.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace {

class BenchPiece : public engine::Behaviour {
  ENGINE_COMPONENT(BenchPiece)
 public:
  float speed = 0;
  engine::Vector3 offset;
  engine::GameObject* root = nullptr;
};

ENGINE_REGISTER_COMPONENT(BenchPiece, t) {
  t.Field("speed", &BenchPiece::speed);
  t.Field("offset", &BenchPiece::offset);
  t.Reference("root", &BenchPiece::root);
}

nlohmann::json Piece(const std::string& name) {
  return {{"name", name},
          {"position", {1, 2, 3}},
          {"components", {{{"type", "BenchPiece"}, {"fields", {{"speed", 2.5}, {"offset", {0, 1, 0}}, {"root", ""}}}}}}};
}

engine::Template MakeTemplate() {
  nlohmann::json root = Piece("Area");
  for (int b = 0; b < 4; ++b) {
    nlohmann::json branch = Piece("Branch" + std::to_string(b));
    for (int l = 0; l < 5; ++l) branch["children"].push_back(Piece("Leaf" + std::to_string(l)));
    root["children"].push_back(branch);
  }
  return engine::Template(root, "Bench/Area");
}

void BM_InstantiateTemplate(benchmark::State& state) {
  engine::Engine engine;
  engine::Template tpl = MakeTemplate();
  std::uint64_t allocations = 0;
  std::int64_t instances = 0;
  for (auto _ : state) {
    std::uint64_t before = bench::AllocationCount();
    engine::GameObject* go = engine::Instantiate(tpl);
    allocations += bench::AllocationCount() - before;
    ++instances;
    benchmark::DoNotOptimize(go);
    state.PauseTiming();
    engine::Destroy(go);
    engine.GetScene().FlushDestroys();
    state.ResumeTiming();
  }
  state.counters["allocs_per_instance"] = static_cast<double>(allocations) / static_cast<double>(instances);
  state.counters["objects"] = 21;
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
