// The verified ranking, in process: verifier processes a second through the pool (by default a
// verifier that answers at once, so the figure is the pool's own cost; REEF_BENCH_VERIFIER=BIN
// and REEF_BENCH_REPLAY=FILE measure the game's real verifier on a real replay), the extra time a
// best takes from its upload to the ranking at 50 uploads a second (REEF_BENCH_REPLAYS=DIR: one
// real replay of a run of its own for each upload, the files of DIR, so that the real verifier
// ranks each), and "101" through the service with and without verifications running beside it.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <thread>

#include "../tests/server/ReplayFixture.h"
#include "engine/core/Log.h"
#include "ranking/RequestSigning.h"
#include "server/RankService.h"
#include "server/SqliteStore.h"
#include "replay/ReplayFile.h"
#include "server/Verification.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path BenchDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("rankd-verify-bench-" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The verifier under measure: the real one when given, else a script answering the fixture's
// result at once.
std::string Verifier() {
  if (const char* real = std::getenv("REEF_BENCH_VERIFIER")) return real;
  const auto path = BenchDir("verifier") / "verify";
  std::ofstream(path) << "#!/bin/sh\n"
                         R"(echo '{"verdict":"matches","result":{"seconds":42,"points":62}}')" "\n";
  chmod(path.c_str(), 0755);
  return path.string();
}

std::string ReplayBytes() {
  if (const char* file = std::getenv("REEF_BENCH_REPLAY")) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  return rankd::test::ReplayFixture().Bytes();
}

void BM_VerificationsPerSecond(benchmark::State& state) {
  engine::Log::SetConsole(false);
  rankd::VerifierOptions vo;
  vo.binary = Verifier();
  vo.workers = static_cast<int>(state.range(0));
  vo.memoryBytes = 0;
  vo.deadline = std::chrono::seconds(60);
  rankd::VerifierPool pool(vo);
  const std::string bytes = ReplayBytes();
  constexpr int kBatch = 32;
  int matched = 0;
  for (auto _ : state) {
    std::atomic<int> left{kBatch};
    std::atomic<int> ok{0};
    for (int i = 0; i < kBatch; ++i) {
      pool.Post(bytes, [&](rankd::VerifierVerdict v) {
        if (v.kind == rankd::VerifierVerdict::Matches) ++ok;
        --left;
      });
    }
    while (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    matched += ok;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["matched"] = matched;
  state.SetLabel(std::string(std::getenv("REEF_BENCH_VERIFIER") ? "game verifier" : "instant verifier") +
                 ", workers=" + std::to_string(vo.workers));
}
BENCHMARK(BM_VerificationsPerSecond)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// One upload: a run's replay bytes and what its header claims.
struct Run {
  std::string bytes;
  std::string hash;
  std::uint32_t seconds = 42, points = 62;
};

// The uploads: the real replays of REEF_BENCH_REPLAYS (each of another run, so each verifies for
// its own player), else 500 fixtures of distinct seeds.
std::vector<Run> Runs() {
  std::vector<Run> runs;
  if (const char* dir = std::getenv("REEF_BENCH_REPLAYS")) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      Run r;
      r.bytes.assign(std::istreambuf_iterator<char>(in), {});
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size());
      const reef::ReplayHeaderRead header = reef::ReadReplayHeader(bytes);
      if (!header) continue;
      r.hash = reef::HashHex(header.replay.contentHash);
      r.seconds = header.replay.result.seconds;
      r.points = header.replay.result.points;
      runs.push_back(std::move(r));
    }
    return runs;
  }
  for (int i = 0; i < 500; ++i) {
    rankd::test::ReplayFixture f;
    f.seed = static_cast<std::uint64_t>(i) + 1;
    runs.push_back({f.Bytes(), f.HashHex()});
  }
  return runs;
}

// Verifier workers of the latency run: REEF_BENCH_WORKERS, else 4.
int Workers() {
  const char* n = std::getenv("REEF_BENCH_WORKERS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 4;
}

// Uploads at 50 a second (500 of them, 10 s, or one for each real replay); the time from each
// upload's answer until the best is in the ranking, p50 and p99.
void BM_UploadToRankingLatency(benchmark::State& state) {
  engine::Log::SetConsole(false);
  rankd::InitCrypto();
  for (auto _ : state) {
    const auto dir = BenchDir("latency");
    rankd::SqliteStore store((dir / "rank.db").string());
    rankd::VerifierOptions vo;
    vo.binary = Verifier();
    vo.workers = Workers();
    vo.memoryBytes = 0;
    rankd::Verification verification(store, rankd::StoreLocation{}, dir.string(), vo);
    rankd::RankService service(store, rankd::ServiceOptions{.perAddress = {1'000'000, 1}}, {},
                               verification.ranking.get());
    const std::vector<Run> runs = Runs();
    const int kUploads = static_cast<int>(runs.size());
    std::vector<rankd::KeyPair> keys;
    for (int i = 0; i < kUploads; ++i) keys.push_back(rankd::GenerateKeyPair());
    std::vector<Clock::time_point> answered(kUploads), ranked(kUploads);
    std::vector<std::atomic<bool>> seen(kUploads);
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done) {
        const int n = sent;
        for (int i = 0; i < n; ++i) {
          if (seen[i]) continue;
          const auto v = store.Rank(keys[i].UserId());
          if (v && v->mine.rank) {
            ranked[i] = Clock::now();
            seen[i] = true;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const auto start = Clock::now();
    std::int64_t ts = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 0; i < kUploads; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * i));
      const Run& run = runs[static_cast<std::size_t>(i)];
      service.Handle(rankd::SignedRequestBody(keys[i], "100", "Bench", std::to_string(run.seconds), ts), "127.0.0.1");
      service.Handle(rankd::SignedReplayBody(keys[i], run.hash, run.seconds, run.points, run.bytes, ts + 1), "127.0.0.1");
      answered[i] = Clock::now();
      sent = i + 1;
    }
    verification.ranking->WaitIdle();
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until &&
           std::count_if(seen.begin(), seen.end(), [](auto& b) { return b.load(); }) < kUploads) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    done = true;
    watcher.join();
    std::vector<double> ms;
    for (int i = 0; i < kUploads; ++i) {
      if (seen[i]) ms.push_back(std::chrono::duration<double, std::milli>(ranked[i] - answered[i]).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["ranked"] = static_cast<double>(ms.size());
    if (!ms.empty()) {
      state.counters["p50_ms"] = ms[ms.size() / 2];
      state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    service.WaitIdle(std::chrono::seconds(10));
  }
  state.SetLabel("50 uploads/s, " + std::to_string(Workers()) + " verifier workers");
}
BENCHMARK(BM_UploadToRankingLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// "101" through the service alone, and while four workers verify without pause.
void BM_RankWhileVerifying(benchmark::State& state) {
  engine::Log::SetConsole(false);
  rankd::InitCrypto();
  const auto dir = BenchDir("rank");
  rankd::SqliteStore store((dir / "rank.db").string());
  rankd::RankService service(store, rankd::ServiceOptions{.perAddress = {1'000'000'000, 1}});
  rankd::VerifierOptions vo;
  vo.binary = Verifier();
  vo.workers = 4;
  vo.memoryBytes = 0;
  rankd::VerifierPool pool(vo);
  std::atomic<bool> stop{false};
  std::atomic<int> inFlight{0};
  std::thread load;
  const std::string bytes = ReplayBytes();
  if (state.range(0)) {
    load = std::thread([&] {
      while (!stop) {
        if (inFlight < 8) {
          ++inFlight;
          pool.Post(bytes, [&](rankd::VerifierVerdict) { --inFlight; });
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
  }
  const std::string body = R"({"CMD":"101","userId":")" + rankd::GenerateKeyPair().UserId() + "\"}";
  for (auto _ : state) benchmark::DoNotOptimize(service.Handle(body, "127.0.0.1").status);
  stop = true;
  if (load.joinable()) load.join();
  while (inFlight > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  state.SetLabel(state.range(0) ? "while 4 workers verify" : "no verification");
}
BENCHMARK(BM_RankWhileVerifying)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
