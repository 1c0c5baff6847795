// Ranking server, Redis store in process: top ten plus own rank (one script, one round trip) at
// 10^4 and 10^6 players, against a redis-server started on a free loopback port for the run.
// Skipped when redis-server is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "server/BenchData.h"
#include "server/RedisStore.h"
#include "tests/support/FreePort.h"

extern char** environ;

namespace {

// Owns the child server, its scratch folder and the client connection. A pid of -1 means no child
// was spawned, and players is the count now loaded, with 0 for none.
struct Redis {
  pid_t pid = -1;
  int port = 0;
  std::filesystem::path dir;
  std::unique_ptr<rankd::RedisStore> store;
  std::uint64_t players = 0;

  bool Start() {
    dir = std::filesystem::temp_directory_path() / ("rankd-redis-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    port = reef::test::FreePort();
    const std::string p = std::to_string(port), d = dir.string();
    // With daemonize off the server stays the spawned process, so pid is the one the destructor
    // can signal and reap.
    const char* argv[] = {"redis-server", "--port", p.c_str(), "--bind", "127.0.0.1", "--save", "",
                          "--appendonly", "no", "--dir", d.c_str(), "--daemonize", "no",
                          "--logfile", "", "--loglevel", "warning", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 1 of the child goes to /dev/null, which keeps server output out of the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, "redis-server", &fa, nullptr, const_cast<char**>(argv), environ) != 0) {
      // After a failed spawn the content of pid is unspecified, so it is reset before being
      // tested.
      pid = -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    if (pid < 0) return false;
    // A constructor that throws counts as not ready yet: up to 100 tries, 50 ms apart, give the
    // server about 5 s before store stays null.
    for (int i = 0; i < 100 && !store; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      try {
        store = std::make_unique<rankd::RedisStore>("127.0.0.1", port, "bench");
      } catch (const std::exception&) {
      }
    }
    return store != nullptr;
  }
  ~Redis() {
    store.reset();
    // The guard matters because kill with -1 would signal every process the user may signal.
    // Waiting for the exit comes before deleting the folder the server works in.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

Redis& Server() {
  static Redis redis;
  // Start runs once per process; after a failure later calls do not retry and find a null store.
  static const bool started = [] {
    engine::Log::SetConsole(false);
    return redis.Start();
  }();
  (void)started;
  return redis;
}

rankd::RedisStore* StoreOf(std::uint64_t players) {
  Redis& r = Server();
  if (!r.store) return nullptr;
  // The benchmark function can be entered several times per size while the library settles the
  // iteration count, so the import is repeated only when the size changes.
  if (r.players != players) {
    r.store->Clear();
    r.store->Import(rankd::SyntheticPlayers(players));
    r.players = players;
  }
  return r.store.get();
}

void BM_RedisRank(benchmark::State& state) {
  const auto n = static_cast<std::uint64_t>(state.range(0));
  rankd::RedisStore* store = StoreOf(n);
  if (!store) {
    state.SkipWithError("redis-server is not available");
    return;
  }
  // The fixed seed gives each run the same ids, drawn before timing starts.
  std::mt19937_64 rng(3);
  std::vector<std::string> ids;
  for (int i = 0; i < 1024; ++i) ids.push_back(rankd::SyntheticUserId(rng() % n));
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index over the 1024 ids: 1023 is followed by 0.
    auto v = store->Rank(ids[i++ & 1023]);
    benchmark::DoNotOptimize(v);
  }
  state.SetLabel("players=" + std::to_string(n) + " (top ten + own rank, one round trip)");
}
BENCHMARK(BM_RedisRank)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
