// rankd-benchtool: prepares load runs of the ranking server. "populate" fills a store with
// synthetic players; "bodies" writes request bodies, one a line: signed "100" submissions from
// fresh players (ts = now) or "101" requests for synthetic players; "fsync" measures the disk's
// commit latency; "hold" keeps slow and idle connections open against a server, "churn" opens and
// closes connections in a loop, and "probe" plays one client from an address of its own.
#include <CLI/CLI.hpp>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "server/BenchData.h"
#include "server/benchtool/LoadHelpers.h"
#include "server/RedisStore.h"
#include "ranking/RequestSigning.h"
#include "server/SqliteStore.h"
#include "server/StoreFactory.h"

// Parses one subcommand, runs it and returns its exit code: 0 for success, 1 when the work failed,
// 2 for a store location that cannot be parsed. fsync, hold, churn and probe hand over to the load
// helpers, populate fills a store here, and bodies is what remains at the end.
int main(int argc, char** argv) {
  CLI::App app{"rankd-benchtool: data for ranking server load runs"};
  // Exactly one subcommand is required, which is why the code after the populate block can assume
  // bodies without testing for it.
  app.require_subcommand(1);
  std::string store, out, cmd = "100";
  std::uint64_t players = 1'000'000, count = 100'000;
  auto* populate = app.add_subcommand("populate", "Fill a store with synthetic players");
  populate->add_option("--store", store, "sqlite:PATH or redis://HOST:PORT/KEY")->required();
  populate->add_option("--players", players, "How many")->capture_default_str();
  auto* bodies = app.add_subcommand("bodies", "Write request bodies, one a line");
  bodies->add_option("--cmd", cmd, "100 (signed, fresh players) or 101")->capture_default_str();
  bodies->add_option("--count", count, "How many")->capture_default_str();
  bodies->add_option("--players", players, "101: ids drawn from this many synthetic players")
      ->capture_default_str();
  bodies->add_option("--out", out, "Output file")->required();
  std::string dir = ".";
  int fsyncs = 2000, port = 0;
  double seconds = 10;
  rankd::bench::HoldPlan plan;
  std::string source = "127.0.0.1", bodyFile;
  auto* fsync = app.add_subcommand("fsync", "Measure fdatasync latency of 4 KiB writes in a folder");
  fsync->add_option("--dir", dir, "Folder on the disk under test")->capture_default_str();
  fsync->add_option("--count", fsyncs, "How many")->capture_default_str();
  auto* hold = app.add_subcommand("hold", "Hold slow and idle connections against a server");
  hold->add_option("--port", plan.port, "Server port on 127.0.0.1")->required();
  hold->add_option("--idle", plan.idle, "Connections that send nothing")->capture_default_str();
  hold->add_option("--slow", plan.slow, "Connections that send one header byte a second")->capture_default_str();
  hold->add_option("--seconds", plan.seconds, "How long")->capture_default_str();
  hold->add_option("--per-address", plan.perAddress, "Connections from each loopback source address")
      ->capture_default_str();
  hold->add_option("--source", plan.source, "All from this one loopback address (a NAT)");
  auto* churn = app.add_subcommand("churn", "Open and close connections in a loop from one address");
  auto* probe = app.add_subcommand("probe", "One client posting bodies one after the other");
  // Both can share these variables because a run has just one subcommand.
  for (auto* sub : {churn, probe}) {
    sub->add_option("--port", port, "Server port on 127.0.0.1")->required();
    sub->add_option("--source", source, "Loopback source address")->capture_default_str();
    sub->add_option("--seconds", seconds, "How long")->capture_default_str();
  }
  probe->add_option("--bodies", bodyFile, "File of request bodies, one a line")->required();
  // The macro returns from main on --help or a bad argument, so nothing below runs with half-read
  // options.
  CLI11_PARSE(app, argc, argv);
  if (*fsync) return rankd::bench::ProbeFsync(dir, fsyncs);
  if (*hold) return rankd::bench::HoldConnections(plan);
  if (*churn) return rankd::bench::Churn(port, source, seconds);
  if (*probe) return rankd::bench::Probe(port, source, bodyFile, seconds);

  if (*populate) {
    std::string error;
    // Checked before anything is deleted, so a location that does not parse touches no store.
    const auto location = rankd::ParseStoreLocation(store, "", &error);
    if (!location) {
      std::cerr << error << "\n";
      return 2;
    }
    // The time also covers generating the players and clearing the old store, not the import
    // alone.
    const auto start = std::chrono::steady_clock::now();
    const auto data = rankd::SyntheticPlayers(players);
    bool ok = false;
    if (location->kind == rankd::StoreLocation::Kind::Redis) {
      rankd::RedisStore s(location->host, location->port, location->key);
      ok = s.Clear() && s.Import(data);
    } else {
      // Starts from an empty database. The -wal and -shm files belong to the old one and must go
      // before SqliteStore opens the path, or SQLite could meet a stale log beside a new file.
      // remove accepts a file that does not exist.
      std::filesystem::remove(location->path);
      std::filesystem::remove(location->path + "-wal");
      std::filesystem::remove(location->path + "-shm");
      rankd::SqliteStore s(location->path);
      ok = s.Import(data);
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "populated " << players << " players in " << secs << " s\n";
    return ok ? 0 : 1;
  }

  // Sized up front: each thread writes just its own elements and the vector does not grow, so no
  // lock is needed and the file keeps index order.
  std::vector<std::string> lines(count);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    // w is copied because the loop changes it while threads run; the rest is captured by reference
    // and outlives the joins.
    pool.emplace_back([&, w] {
      // A fixed seed per thread makes the drawn ids and times repeat for the same options and
      // worker count.
      std::mt19937_64 rng(w + 1);
      // Both bounds are inclusive, so 1,000,000 players give indexes 0 to 999,999.
      std::uniform_int_distribution<std::uint64_t> who(0, players - 1);
      std::uniform_int_distribution<int> time(1, 3600);
      for (std::uint64_t i = w; i < count; i += workers) {
        if (cmd == "101") {
          lines[i] = rankd::RequestBody({{"CMD", "101"}, {"userId", rankd::SyntheticUserId(who(rng))}});
        } else {
          const rankd::KeyPair k = rankd::GenerateKeyPair();
          lines[i] = rankd::SignedRequestBody(k, "100", "Bench " + std::to_string(i),
                                              std::to_string(time(rng)), now);
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  std::ofstream f(out);
  for (const auto& l : lines) f << l << "\n";
  // A stream that failed to open or to write stays failed, so one test after the loop covers both.
  return f ? 0 : 1;
}
