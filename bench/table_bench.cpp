// Typed table lookups (ItemID2Value) by item id and field name: one lookup per iteration, so the
// time column is nanoseconds per lookup; int, float and string reads over a fish-like table.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>

#include "bench/support/AllocCounter.h"
#include "data/gmTable.h"

namespace {

constexpr int kRows = 30;

void I16(std::string& b, std::int16_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}
void I32(std::string& b, std::int32_t v) {
  for (int s = 0; s < 32; s += 8) b += static_cast<char>((static_cast<std::uint32_t>(v) >> s) & 0xFF);
}
void Str(std::string& b, const std::string& s) {
  I16(b, static_cast<std::int16_t>(s.size()));
  b += s;
}

// Fields _Name (String), _Point (Integer), _Speed (Float), _Icon (String), _ObjectPath (String).
const reef::gmTable& Table() {
  static const reef::gmTable table = [] {
    std::string b;
    I16(b, 0);
    I16(b, 0);
    I16(b, 5);
    I32(b, kRows);
    const char* names[] = {"_Name", "_Point", "_Speed", "_Icon", "_ObjectPath"};
    const std::uint8_t codes[] = {1, 3, 5, 1, 1};
    for (int f = 0; f < 5; ++f) {
      Str(b, names[f]);
      b += static_cast<char>(codes[f]);
    }
    for (int id = 1; id <= kRows; ++id) {
      I32(b, id);
      Str(b, "Fish number " + std::to_string(id));
      I32(b, id * 100);
      I32(b, std::bit_cast<std::int32_t>(1.0f + static_cast<float>(id) / 10));
      Str(b, "fish_" + std::to_string(id));
      Str(b, "Fish/Fish" + std::to_string(id));
    }
    reef::gmTable t;
    t.Load(b, "bench");
    return t;
  }();
  return table;
}

template <typename T>
void LookUp(benchmark::State& state, const char* field) {
  const reef::gmTable& t = Table();
  int id = 0;
  const auto allocsBefore = bench::AllocationCount();
  for (auto _ : state) {
    id = id % kRows + 1;
    benchmark::DoNotOptimize(t.ItemID2Value<T>(id, field));
  }
  state.counters["allocs_per_lookup"] =
      static_cast<double>(bench::AllocationCount() - allocsBefore) /
      static_cast<double>(state.iterations());
}

void BM_ItemID2ValueInt(benchmark::State& state) { LookUp<int>(state, "_Point"); }
void BM_ItemID2ValueFloat(benchmark::State& state) { LookUp<float>(state, "_Speed"); }
// The string read copies the text out (short texts fit the small-string buffer).
void BM_ItemID2ValueString(benchmark::State& state) { LookUp<std::string>(state, "_Name"); }

BENCHMARK(BM_ItemID2ValueInt);
BENCHMARK(BM_ItemID2ValueFloat);
BENCHMARK(BM_ItemID2ValueString);

}  // namespace

BENCHMARK_MAIN();
