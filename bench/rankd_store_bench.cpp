// Ranking server, in process: own-rank and top-ten queries on the SQLite store's index at 10^4 and
// 10^6 players (the cost should grow with log N), the whole "101" request through the service,
// signature checking, and durable submissions (group commit) from 1 to 64 threads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "engine/core/Log.h"
#include "server/BenchData.h"
#include "server/RankService.h"
#include "ranking/RequestSigning.h"
#include "server/SqliteStore.h"

namespace {

std::filesystem::path BenchDir() {
  auto dir = std::filesystem::temp_directory_path() / "rankd-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

// One populated store per size, kept for the whole run.
std::mutex storesMu;
// Entries stay until main clears the map, and the map holds pointers, so a reference from StoreOf
// keeps working when another size is added.
std::map<std::uint64_t, std::unique_ptr<rankd::SqliteStore>> stores;

// Builds the store for a size on first use and returns the same one afterwards. The lock covers
// the whole import, so a second caller waits instead of getting a half-filled store.
rankd::SqliteStore& StoreOf(std::uint64_t players) {
  std::lock_guard lock(storesMu);
  auto& s = stores[players];
  if (!s) {
    engine::Log::SetConsole(false);
    const auto path = BenchDir() / ("rank-" + std::to_string(players) + ".db");
    // SQLite keeps its write-ahead log and shared memory beside the database, so leftovers of an
    // interrupted run must go together with the main file.
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + ext);
    s = std::make_unique<rankd::SqliteStore>(path.string());
    s->Import(rankd::SyntheticPlayers(players));
  }
  return *s;
}

void BM_OwnRank(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  auto& store = StoreOf(n);
  // The fixed seed gives the same ids in each run, and drawing them here keeps string building out
  // of the timed loop.
  std::mt19937_64 rng(3);
  std::vector<std::string> ids;
  for (int i = 0; i < 1024; ++i) ids.push_back(rankd::SyntheticUserId(rng() % n));
  std::size_t i = 0;
  for (auto _ : state) {
    // 1024 is a power of two, so the mask wraps the index: after 1023 comes 1024 & 1023 = 0.
    auto v = store.Rank(ids[i++ & 1023]);
    benchmark::DoNotOptimize(v->mine.rank);
  }
  state.SetLabel("players=" + std::to_string(n) + " (top ten + own rank)");
}
BENCHMARK(BM_OwnRank)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_TopTenOnly(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  auto& store = StoreOf(n);
  for (auto _ : state) {
    auto v = store.Rank("no such player");
    benchmark::DoNotOptimize(v->topTen.size());
  }
}
BENCHMARK(BM_TopTenOnly)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_RankRequestThroughService(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  auto& store = StoreOf(n);
  rankd::ServiceOptions o;
  // The loop sends each request from one address, so the per-address limit is set huge to keep it
  // out of the measurement.
  o.perAddress = rankd::RateLimit{1e12, 1};
  rankd::RankService service(store, o);
  // Built once, outside the timing; with n = 1,000,000 it asks for synthetic player 500,000.
  const std::string body = rankd::RequestBody({{"CMD", "101"}, {"userId", rankd::SyntheticUserId(n / 2)}});
  for (auto _ : state) {
    auto r = service.Handle(body, "127.0.0.1");
    benchmark::DoNotOptimize(r.body.size());
  }
}
BENCHMARK(BM_RankRequestThroughService)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_VerifySignature(benchmark::State& state) {
  const rankd::KeyPair k = rankd::GenerateKeyPair();
  const std::string msg = rankd::SigningString("100", k.UserId(), "Nick", "123", "1700000000000");
  // Key generation and signing happen once up here, so the loop times verification alone.
  const std::string sig = rankd::Sign(k, msg);
  for (auto _ : state) benchmark::DoNotOptimize(rankd::Verify(k.UserId(), msg, sig));
}
BENCHMARK(BM_VerifySignature)->Unit(benchmark::kMicrosecond);

// Durable submissions: each returns after the commit that holds it; concurrent callers share
// commits. Items = submissions.
std::unique_ptr<rankd::SqliteStore> submitStore;

// Each thread runs this function. Thread 0 prepares the store while the others may already be past
// the if; the library holds all threads at the start of the loop, so they must not dereference the
// pointer earlier.
void BM_SubmitDurable(benchmark::State& state) {
  auto& store = submitStore;
  if (state.thread_index() == 0) {
    engine::Log::SetConsole(false);
    const auto path = BenchDir() / "submit.db";
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + ext);
    // Rebuilt on each run because t restarts at 4000: against old rows the first submissions would
    // not be new bests.
    store = std::make_unique<rankd::SqliteStore>(path.string());
    store->Import(rankd::SyntheticPlayers(10'000));
  }
  std::uint32_t t = 4000;  // above every synthetic time: each submission is a new best
  const std::string id = "bench-" + std::to_string(state.thread_index());
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->Submit({id, "Bench", ++t, 0, 1}));
  }
  state.SetItemsProcessed(state.iterations());
  // The library adds up counters across threads, so just one thread may report the player count.
  if (state.thread_index() == 0) state.counters["players"] = static_cast<double>(store->PlayerCount());
}
// Real time, because threads spend much of a submission waiting for a commit, which CPU time would
// miss.
BENCHMARK(BM_SubmitDurable)->Threads(1)->Threads(8)->Threads(64)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both kinds of store are destroyed before their directory is deleted; the error_code overload
  // keeps a failed removal from throwing.
  stores.clear();
  submitStore.reset();
  std::error_code ec;
  std::filesystem::remove_all(BenchDir(), ec);
  return 0;
}
