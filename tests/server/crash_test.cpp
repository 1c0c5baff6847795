// kill -9 of the real server binary under a stream of submissions: after a restart every
// acknowledged best is there, and the rebuilt ranking agrees with the stored data.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "RankdTestSupport.h"

namespace rankd::test {
namespace {

// The server is built next to the test executable; REEF_BIN_DIR overrides.
std::string ServerBinary() {
  // The result holds a slash either way, so ChildProcess starts exactly this file and does not
  // search PATH. /proc/self/exe resolves to the test executable itself, so the working directory
  // does not matter.
  if (const char* dir = std::getenv("REEF_BIN_DIR")) return std::string(dir) + "/reefdash-rankd";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "reefdash-rankd").string();
}

// One run of the server binary. The port is not known at construction: call WaitReady first, as it
// is what fills port_, and Port() gives 0 until then.
class RankdProcess {
 public:
  RankdProcess(const ScratchDir& dir, const std::string& store, const std::string& name) {
    portFile_ = dir / (name + ".port");
    logFile_ = dir / (name + ".log");
    // A port file left by an earlier run under the same name would send WaitReady to a port that
    // this process does not own.
    std::filesystem::remove(portFile_);
    // Port 0 lets the kernel pick a free port, which comes back through the port file. The rate
    // limits are set far above what the tests send, since all their clients share one loopback
    // address.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ServerBinary(), "--listen", "127.0.0.1:0", "--store", store,
                                 "--port-file", portFile_, "--threads", "32",
                                 "--rate-per-address", "1000000/1", "--rate-per-player",
                                 "1000000/1"},
        logFile_);
  }
  std::string Log() const {
    std::ifstream in(logFile_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until the server answers /healthz; false when it died or never came up.
  bool WaitReady() {
    // A dead process also ends the polling, so a failed start does not use up the whole timeout.
    // The second Running() check then turns that case into false.
    return Eventually([&] {
      if (!process_->Running()) return true;
      std::ifstream in(portFile_);
      // The file may be missing or still empty just after the start; the read then fails and the
      // next poll tries again.
      if (!(in >> port_)) return false;
      return Post(port_, "", "/healthz", "GET").status == 200;
    }) && process_->Running();
  }
  int Port() const { return port_; }
  ChildProcess& Process() { return *process_; }

 private:
  std::string portFile_;
  std::string logFile_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

class CrashTest : public testing::TestWithParam<std::string> {};

TEST_P(CrashTest, AcknowledgedBestsSurviveKill9) {
  InitCrypto();
  // This object outlives both server processes, and with it the scratch folder and the
  // redis-server. The kill therefore hits the ranking server alone, not its store.
  auto store = MakeStore(GetParam());
  if (!store) GTEST_SKIP() << "redis-server is not installed";
  store->store.reset();  // the server process owns the data now

  constexpr int kThreads = 4;
  constexpr int kPlayersPerThread = 5;
  std::vector<KeyPair> keys;
  for (int i = 0; i < kThreads * kPlayersPerThread; ++i) keys.push_back(GenerateKeyPair());
  // Bounds for what may be stored per player. sent is written before the request leaves, acked
  // only after a 200, so a submission in flight at the kill lies between the two.
  std::vector<std::uint32_t> acked(keys.size(), 0);
  std::vector<std::uint32_t> sent(keys.size(), 0);
  std::mutex mu;

  {
    RankdProcess server(store->dir, store->location, "first");
    ASSERT_TRUE(server.WaitReady()) << "server did not start:\n" << server.Log();
    std::atomic<int> acks{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
      clients.emplace_back([&, t] {
        // Each player belongs to one thread, so a counter per thread is enough to give every
        // submission of a player a later timestamp than the one before.
        std::int64_t ts = NowMillis();
        for (std::uint32_t time = 1; !stop && time < 100000; ++time) {
          // Thread 2 at time 7 picks 2 * 5 + 7 % 5 = player 12, who gets 2, 7, 12 and so on:
          // rising times, each a new best.
          const std::size_t p = static_cast<std::size_t>(t * kPlayersPerThread) + time % kPlayersPerThread;
          {
            std::lock_guard lock(mu);
            sent[p] = time;
          }
          const HttpResult r = Post(server.Port(), SubmitBody(keys[p], "P" + std::to_string(p), time, ++ts));
          // No answer leaves it open whether the submission was stored: acked stays as it is, and
          // sent already covers it.
          if (r.status == 0) break;  // the server is gone
          if (r.status == 200) {
            std::lock_guard lock(mu);
            acked[p] = std::max(acked[p], time);
            ++acks;
          }
        }
      });
    }
    // Enough acknowledged bests that the kill lands in a stream of commits (bounded, not timed).
    const bool streamed = Eventually([&] { return acks.load() >= 500; }, 120);
    // SIGKILL cannot be caught, so no shutdown code gets to flush anything. The clients are still
    // sending at this point.
    server.Process().Signal(SIGKILL);
    EXPECT_EQ(server.Process().Wait(), -SIGKILL);
    stop = true;
    // After the joins the vectors are read without the mutex. The check of streamed also has to
    // wait for them: a failed ASSERT returns, and destroying a joinable thread ends the program.
    for (auto& c : clients) c.join();
    ASSERT_TRUE(streamed) << "only " << acks.load() << " submissions acknowledged";
  }

  RankdProcess again(store->dir, store->location, "second");
  ASSERT_TRUE(again.WaitReady()) << "server did not restart:\n" << again.Log();
  std::vector<nlohmann::json> mine(keys.size());
  for (std::size_t p = 0; p < keys.size(); ++p) {
    const HttpResult r = Post(again.Port(), RankBodyFor(keys[p].UserId()));
    ASSERT_EQ(r.status, 200);
    mine[p] = nlohmann::json::parse(r.body)["myRank"];
    const auto stored = mine[p]["clearTime"].get<std::uint32_t>();
    // With 40 acknowledged and 45 sent last, both 40 and 45 are right: the server may have stored
    // 45 and died before answering. Less than 40 is a lost best, more than 45 was never submitted.
    EXPECT_GE(stored, acked[p]) << "player " << p << " lost an acknowledged best";
    EXPECT_LE(stored, sent[p]) << "player " << p;
  }
  // Unlike the kill, SIGTERM must end in an orderly exit with status 0. Waiting for it means the
  // server is gone before this process opens the store.
  again.Process().Signal(SIGTERM);
  EXPECT_EQ(again.Process().Wait(), 0);

  // The ranks the restarted server gave are those of the stored data.
  const auto reopened = store->Reopen();
  const auto exported = reopened->Export();
  // Every player must have an entry, and there must be no others.
  ASSERT_EQ(exported.size(), keys.size());
  for (std::size_t i = 0; i < exported.size(); ++i) {
    std::size_t p = 0;
    while (p < keys.size() && keys[p].UserId() != exported[i].userId) ++p;
    ASSERT_LT(p, keys.size());
    // Export lists the entries in rank order, so index 0 must be the player who was told rank 1.
    EXPECT_EQ(mine[p]["rank"], i + 1);
    EXPECT_EQ(mine[p]["clearTime"], exported[i].clearTime);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CrashTest, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(RankdCommandLine, AdminHideReachesARunningServer) {
  InitCrypto();
  ScratchDir dir;
  const std::string store = "sqlite:" + (dir / "rank.db");
  RankdProcess server(dir, store, "server");
  ASSERT_TRUE(server.WaitReady()) << server.Log();
  const KeyPair cheat = GenerateKeyPair();
  const KeyPair fair = GenerateKeyPair();
  // The larger time ranks higher, so Cheat with 86400 stands above Fair with 100 until hidden.
  ASSERT_EQ(Post(server.Port(), SubmitBody(cheat, "Cheat", 86400, NowMillis())).status, 200);
  ASSERT_EQ(Post(server.Port(), SubmitBody(fair, "Fair", 100, NowMillis())).status, 200);

  // "--": a user id may begin with '-' (base64url), which would read as an option.
  ChildProcess admin({ServerBinary(), "admin", "--store", store, "hide", "--", cheat.UserId()},
                     dir / "admin.log");
  // Exit status 0 shows only that the command is done. The running server may pick up the change
  // later, hence the polling below.
  ASSERT_EQ(admin.Wait(), 0);
  // An exchange that fails on a loaded machine is asked again, not read as an answer.
  auto topName = [&]() -> std::string {
    const HttpResult r = Post(server.Port(), RankBodyFor(fair.UserId()));
    if (r.status != 200) return "";
    const auto top = nlohmann::json::parse(r.body)["topTen"];
    return top.empty() ? "" : top[0]["nickName"].get<std::string>();
  };
  EXPECT_TRUE(Eventually([&] { return topName() == "Fair"; })) << "the hidden player is still listed";
  server.Process().Signal(SIGTERM);
  EXPECT_EQ(server.Process().Wait(), 0);
}

TEST(RankdCommandLine, ASecondServerOnTheSameSqliteFileRefusesToStart) {
  InitCrypto();
  ScratchDir dir;
  const std::string store = "sqlite:" + (dir / "rank.db");
  RankdProcess first(dir, store, "first");
  ASSERT_TRUE(first.WaitReady()) << first.Log();
  RankdProcess second(dir, store, "second");
  EXPECT_EQ(second.Process().Wait(), 1);
  EXPECT_NE(second.Log().find("another server (pid " + std::to_string(first.Process().Pid()) + ") serves"),
            std::string::npos)
      << second.Log();
  // An admin command still works next to the running server.
  ChildProcess admin({ServerBinary(), "admin", "--store", store, "export"}, dir / "admin.log");
  EXPECT_EQ(admin.Wait(), 0);
  // Once the first is gone (even killed: the lock goes with the process), another may start.
  first.Process().Signal(SIGKILL);
  first.Process().Wait();
  RankdProcess third(dir, store, "third");
  EXPECT_TRUE(third.WaitReady()) << third.Log();
}

TEST(RankdCommandLine, SignAdminAndStartErrors) {
  ScratchDir dir;
  auto run = [&](const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv{ServerBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess p(argv, dir / name);
    // The log is read only after the exit, when the output is complete. There is no time limit: a
    // server that accepted bad arguments and kept running would block here.
    const int code = p.Wait();
    std::ifstream in(dir / name);
    return std::make_pair(code, std::string(std::istreambuf_iterator<char>(in), {}));
  };
  // sign creates an owner-only key and prints a body the parser accepts.
  auto [code, out] = run({"sign", "--key-file", dir / "k", "--nick", "Me", "--time", "12"}, "sign");
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(std::filesystem::status(dir / "k").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto body = nlohmann::json::parse(out);
  // The signed body carries the time as a string, while the server's replies carry it as a number.
  EXPECT_EQ(body["clearTime"], "12");
  std::filesystem::permissions(dir / "k", std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  EXPECT_NE(run({"sign", "--key-file", dir / "k"}, "sign2").first, 0);

  // admin works on the default store in a data folder.
  const std::string data = dir / "data";
  EXPECT_NE(run({"admin", "--data-dir", data, "hide", "nobody"}, "hide").first, 0);
  // The test never creates the data folder, so the command has to. Without --store the data goes
  // to rank.db inside it.
  auto exported = run({"admin", "--data-dir", data, "export"}, "export");
  EXPECT_EQ(exported.first, 0);
  EXPECT_TRUE(std::filesystem::exists(data + "/rank.db"));

  // A malformed address or an unknown store scheme must give exactly 2; for the time limit below,
  // any failure status will do.
  EXPECT_EQ(run({"--listen", "nonsense"}, "listen").first, 2);
  EXPECT_EQ(run({"--store", "mysql://x"}, "store").first, 2);
  EXPECT_NE(run({"--max-clear-time", "99999999"}, "max").first, 0);
}

}  // namespace
}  // namespace rankd::test
