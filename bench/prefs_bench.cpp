// Preference store: the cost of one Set (seal + write-temp + fsync + rename + folder fsync) on
// the disk under the working folder, as a median over single calls, and of the reads the game
// makes every frame or at load (Get of each type, HasKey, the owned-fish list).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/prefs/CollectionSerializer.h"
#include "engine/prefs/SecurePrefs.h"

namespace {

namespace fs = std::filesystem;
// Measures a preference store on a real file, writes and reads apart. Each benchmark builds its
// own BenchStore, whose constructor fills the profile before any timing and whose destructor
// removes the folder. The write benchmarks time each call themselves, pass that time to the
// library and keep it as a sample for ReportMedian. The read benchmarks hand a small lambda to
// RunGet, which leaves the timing to the library and counts heap allocations around each read.
constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// A store in a fresh folder of the working directory, holding what a player's profile holds.
struct BenchStore {
  fs::path dir;
  std::unique_ptr<engine::SecurePrefs> prefs;

  BenchStore() {
    engine::Log::SetConsole(false);
    // mkdtemp replaces the six X in place, so the pattern has to end in them and sit in a writable
    // string; afterwards it holds the real folder name.
    std::string pattern = (fs::current_path() / "prefs-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    prefs = std::make_unique<engine::SecurePrefs>(dir / "prefs.bin", kKey);
    // The read benchmarks look these keys up by name: renaming Point, ControlValue, Opt_Mute_BGM,
    // Challenge or MyFishList here would turn their reads into misses.
    prefs->SetInt("BestScore", 312);
    prefs->SetInt("LastScore", 95);
    prefs->SetInt("FishID", 7);
    prefs->SetInt("Point", 12850);
    prefs->SetFloat("ControlValue", 0.35f);
    prefs->SetInt("Level", 11);
    prefs->SetInt("Exp", 4021);
    prefs->SetInt("Challenge", 14);
    prefs->SetInt("Tutorial", 1);
    prefs->SetBool("Opt_Mute_BGM", false);
    prefs->SetBool("Opt_Mute_Sound", false);
    prefs->SetInt("Opt_Lang", 1);
    std::vector<engine::ObscuredInt> fish;
    for (int id = 1; id <= 30; ++id) fish.push_back(id);
    engine::SaveCollection(*prefs, "MyFishList", fish);
  }
  ~BenchStore() {
    // The store goes before its folder, so it is not left open on a file being deleted. The
    // error_code form of remove_all reports failure without throwing out of the destructor.
    prefs.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Sorts the caller's samples in place and picks by index: of 300 samples, number 150 is the
// median, 270 the 90th percentile and 299 the maximum, counted from 0. Without samples no counter
// is set, as there would be no element to read.
void ReportMedian(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p90_us"] = us[us.size() * 9 / 10];
  state.counters["max_us"] = us.back();
}

void BM_PrefsSetInt(benchmark::State& state) {
  BenchStore store;
  std::vector<double> us;
  int exp = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // The value differs from the stored one on each call (4021, then 1, 2, 3...), so every sample
    // is a real change.
    bool ok = store.prefs->SetInt("Exp", ++exp);
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ok);
    double seconds = std::chrono::duration<double>(end - start).count();
    // UseManualTime makes this the time the library reports, in seconds; the samples are kept in
    // microseconds.
    state.SetIterationTime(seconds);
    us.push_back(seconds * 1e6);
  }
  ReportMedian(state, us);
}
BENCHMARK(BM_PrefsSetInt)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_PrefsSaveFishList(benchmark::State& state) {
  BenchStore store;
  std::vector<engine::ObscuredInt> fish;
  for (int id = 1; id <= 30; ++id) fish.push_back(id);
  std::vector<double> us;
  for (auto _ : state) {
    // Changes the list before the clock starts: the first id goes 2, 3, 4... while the length
    // stays at thirty, so each save has new content of the same count.
    fish[0] = fish[0] + 1;
    auto start = std::chrono::steady_clock::now();
    engine::SaveCollection(*store.prefs, "MyFishList", fish);
    auto end = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    us.push_back(seconds * 1e6);
  }
  ReportMedian(state, us);
}
BENCHMARK(BM_PrefsSaveFishList)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// The lambda's own type is the template parameter, so the call can be inlined and adds little to a
// short read. The library may call a benchmark several times to choose its iteration count, and
// each call builds a fresh store outside the loop.
template <typename Read>
void RunGet(benchmark::State& state, Read read) {
  BenchStore store;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    // Both counter reads lie inside the timed loop, so their small cost is part of the reported
    // time.
    std::uint64_t before = bench::AllocationCount();
    benchmark::DoNotOptimize(read(*store.prefs));
    allocations += bench::AllocationCount() - before;
  }
  state.counters["allocs_per_get"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_PrefsGetInt(benchmark::State& state) {
  RunGet(state, [](engine::SecurePrefs& p) { return p.GetInt("Point"); });
}
void BM_PrefsGetFloat(benchmark::State& state) {
  RunGet(state, [](engine::SecurePrefs& p) { return p.GetFloat("ControlValue"); });
}
void BM_PrefsGetBool(benchmark::State& state) {
  RunGet(state, [](engine::SecurePrefs& p) { return p.GetBool("Opt_Mute_BGM"); });
}
void BM_PrefsGetMissing(benchmark::State& state) {
  // This key must stay out of BenchStore: the benchmark measures a lookup that ends in the
  // fallback, 5.
  RunGet(state, [](engine::SecurePrefs& p) { return p.GetInt("NoSuchKey", 5); });
}
void BM_PrefsHasKey(benchmark::State& state) {
  RunGet(state, [](engine::SecurePrefs& p) { return p.HasKey("Challenge"); });
}
void BM_PrefsGetString(benchmark::State& state) {
  // Reads the same key as BM_PrefsLoadFishList but leaves it as text, so comparing the two shows
  // what rebuilding the ids costs.
  RunGet(state, [](engine::SecurePrefs& p) { return p.GetString("MyFishList").size(); });
}
void BM_PrefsLoadFishList(benchmark::State& state) {
  RunGet(state, [](engine::SecurePrefs& p) {
    return engine::LoadCollection<std::vector<engine::ObscuredInt>>(p, "MyFishList").size();
  });
}
BENCHMARK(BM_PrefsGetInt);
BENCHMARK(BM_PrefsGetFloat);
BENCHMARK(BM_PrefsGetBool);
BENCHMARK(BM_PrefsGetMissing);
BENCHMARK(BM_PrefsHasKey);
BENCHMARK(BM_PrefsGetString);
BENCHMARK(BM_PrefsLoadFishList);

}  // namespace

BENCHMARK_MAIN();
