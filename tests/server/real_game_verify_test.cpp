// The verified ranking end to end: the real server with --verify-runs running the real game's
// --verify, and the real game playing autopilot runs against it. Five sessions' bests reach the
// ranking once their replays re-run, each row naming its player with a run to watch that is the
// session's own file; a forged 86,400 s with no replay, a tampered replay, the same run uploaded
// again by its player or sent by another player never do.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RankdTestSupport.h"
#include "engine/prefs/Base64.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/services/GameService.h"
#include "replay/ReplayFile.h"

namespace rankd::test {
namespace {

constexpr const char* kKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

std::filesystem::path BinDir() {
  if (const char* dir = std::getenv("REEF_BIN_DIR")) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RealGameVerify, FiveSessionsAreRankedVerifiedAndForgedTamperedOrReusedRunsNeverAre) {
  ScratchDir dir;
  const std::string portFile = dir / "rankd.port";
  ChildProcess rankd({(BinDir() / "reefdash-rankd").string(), "--listen", "127.0.0.1:0", "--data-dir", dir / "data",
                      "--port-file", portFile, "--verify-runs", (BinDir() / "reefdash").string(),
                      // The sanitized game reserves far more address space than a release build.
                      "--verify-memory-mb", "0", "--verify-cpu-seconds", "120", "--verify-deadline", "240",
                      "--verify-workers", "3"},
                     dir / "rankd.log");
  int port = 0;
  ASSERT_TRUE(Eventually([&] {
    std::ifstream in(portFile);
    return static_cast<bool>(in >> port) && Post(port, "", "/healthz", "GET").status == 200;
  }, 60)) << ReadAll(dir / "rankd.log");

  // Five players, each a profile (and so an identity) of its own, play one autopilot run each at
  // 30 frames a second, all at once; each game signs in and sends its best and its replay.
  struct Session {
    std::string name;
    std::filesystem::path folder;
    std::unique_ptr<ChildProcess> game;
    int best = 0;
  };
  constexpr int kSessions = 5;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/reefDash/reefDash.php";
  std::vector<Session> sessions(kSessions);
  for (int i = 0; i < kSessions; ++i) {
    Session& s = sessions[static_cast<std::size_t>(i)];
    s.name = "Pilot" + std::to_string(i + 1);
    s.folder = dir.Path() / s.name;
    std::filesystem::create_directories(s.folder);
    s.game = std::make_unique<ChildProcess>(
        std::vector<std::string>{(BinDir() / "reefdash").string(), "--headless", "--autopilot", "1", "--seed",
                                 std::to_string(7 + i), "--give-up", "20", "--dt", "0.0333", "--set",
                                 "window.width=320", "--set", "window.height=180", "--set",
                                 "prefs.path=" + (s.folder / "prefs.bin").string(), "--set",
                                 std::string("prefs.key=") + kKey, "--set", "player.nickName=" + s.name, "--set",
                                 "ranking.serverUrl=" + url},
        (s.folder / "game.log").string());
  }
  for (Session& s : sessions) {
    const std::string logFile = (s.folder / "game.log").string();
    ASSERT_EQ(s.game->Wait(), 0) << ReadAll(logFile);
    const std::string log = ReadAll(logFile);
    const auto at = log.find("Autopilot: 1 runs, median ");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Autopilot: 1 runs, median %*f s, best %d s", &s.best), 1);
    ASSERT_GT(s.best, 0) << log;
    ASSERT_NE(log.find("{\"CMD\":\"102\""), std::string::npos) << s.name << "'s replay was not uploaded\n" << log;
  }

  // Every session is ranked, verified: its row names its player and serves its run, which is
  // the session's own file.
  auto top = [&] {
    const auto j = nlohmann::json::parse(Post(port, RankBodyFor(GenerateKeyPair().UserId())).body, nullptr, false);
    return j.is_object() && j.contains("topTen") ? j["topTen"] : nlohmann::json::array();
  };
  // (A best is ranked a moment before its replay is marked verified: wait for both.)
  auto allServed = [&] {
    const nlohmann::json rows = top();
    return rows.size() == kSessions &&
           std::all_of(rows.begin(), rows.end(), [](const nlohmann::json& r) { return r.value("replay", false); });
  };
  EXPECT_TRUE(Eventually(allServed, 240)) << top() << ReadAll(dir / "rankd.log");
  std::map<std::string, std::string> userIdOf;
  for (const nlohmann::json& row : top()) {
    const auto s = std::find_if(sessions.begin(), sessions.end(), [&](const Session& x) { return x.name == row["nickName"]; });
    ASSERT_NE(s, sessions.end()) << row;
    EXPECT_EQ(row["clearTime"], s->best) << row;
    EXPECT_EQ(row["replay"], true) << row;
    userIdOf[s->name] = row["userId"].get<std::string>();
    const HttpResult watch = Post(port, RequestBody({{"CMD", "103"}, {"userId", userIdOf[s->name]}}));
    ASSERT_EQ(watch.status, 200) << watch.body;
    const auto served = nlohmann::json::parse(watch.body);
    EXPECT_EQ(Base64UrlDecode(served["replay"].get<std::string>()), ReadAll((s->folder / "replays" / "best.rdr").string()))
        << s->name;
  }

  const std::int64_t t0 = NowMillis();
  auto uploadBy = [&](const KeyPair& k, const reef::Replay& r, std::int64_t ts) {
    const std::vector<std::uint8_t> bytes = reef::EncodeReplay(r);
    return Post(port, SignedReplayBody(k, reef::HashHex(r.contentHash), r.result.seconds, r.result.points,
                                       std::string(bytes.begin(), bytes.end()), ts));
  };
  auto bestOf = [&](const Session& s) {
    reef::ReplayRead read = reef::ReadReplayFile(s.folder / "replays" / "best.rdr");
    EXPECT_TRUE(read) << read.reason;
    return read.replay;
  };

  // A forged 86,400 s with no replay at all.
  const KeyPair forger = GenerateKeyPair();
  ASSERT_EQ(Post(port, SubmitBody(forger, "Forger", 86400, t0)).status, 200);

  // A session's run, tampered and claimed by another player for a seed of its own: claiming
  // 86,400 s is refused on arrival; one steering delta changed keeps the claimed time but not
  // the re-run.
  reef::Replay tampered = bestOf(sessions[0]);
  ASSERT_GT(tampered.frames.size(), 10u);
  tampered.seed ^= 0x5a5a;
  const KeyPair tamperer = GenerateKeyPair();
  ASSERT_EQ(Post(port, SubmitBody(tamperer, "Tamperer", 86400, t0)).status, 200);
  reef::Replay raised = tampered;
  raised.result.seconds = 86400;
  const auto refused = uploadBy(tamperer, raised, t0 + 1);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("replay refused"), std::string::npos) << refused.body;
  ASSERT_EQ(Post(port, SubmitBody(tamperer, "Tamperer", tampered.result.seconds, t0 + 2)).status, 200);
  tampered.frames[tampered.frames.size() / 2].steerX += 40 * reef::Replay::kSteerUnits;
  const auto taken = uploadBy(tamperer, tampered, t0 + 3);
  ASSERT_EQ(taken.status, 200) << taken.body;

  // Another session's run as it is, sent by another player for the same time.
  const reef::Replay second = bestOf(sessions[1]);
  const KeyPair copier = GenerateKeyPair();
  ASSERT_EQ(Post(port, SubmitBody(copier, "Copier", second.result.seconds, t0)).status, 200);
  const auto copied = uploadBy(copier, second, t0 + 1);
  EXPECT_EQ(copied.status, 409);
  EXPECT_NE(copied.body.find("replay of another player"), std::string::npos) << copied.body;

  // A session's run uploaded again by its own player, with a fresh claim of a better time.
  const reef::Replay third = bestOf(sessions[2]);
  std::optional<KeyPair> owner;
  {
    engine::SecurePrefs prefs(sessions[2].folder / "prefs.bin", kKey);
    const auto seed = engine::DecodeBase64(prefs.GetString(std::string(engine::GameService::kIdentityKey)));
    ASSERT_TRUE(seed);
    owner = KeyPairFromSeed(std::string(seed->begin(), seed->end()));
  }
  ASSERT_TRUE(owner);
  ASSERT_EQ(owner->UserId(), userIdOf[sessions[2].name]);
  reef::Replay again = third;
  again.result.seconds += 1;
  ASSERT_EQ(Post(port, SubmitBody(*owner, sessions[2].name, again.result.seconds, NowMillis())).status, 200);
  const auto twice = uploadBy(*owner, again, NowMillis() + 1);
  EXPECT_EQ(twice.status, 409);
  EXPECT_NE(twice.body.find("replay already uploaded"), std::string::npos) << twice.body;

  EXPECT_TRUE(Eventually([&] { return ReadAll(dir / "rankd.log").find("replay of " + tamperer.UserId() + " refused") !=
                                      std::string::npos; }, 240))
      << ReadAll(dir / "rankd.log");
  const nlohmann::json after = top();
  EXPECT_EQ(after.size(), static_cast<std::size_t>(kSessions)) << after;
  for (const char* name : {"Forger", "Tamperer", "Copier"})
    EXPECT_EQ(after.dump().find(name), std::string::npos) << after;
  for (const nlohmann::json& row : after) {
    if (row["nickName"] == sessions[2].name) {
      EXPECT_EQ(row["clearTime"], sessions[2].best) << "the reused run's claim is not ranked";
    }
  }
  rankd.Signal(SIGTERM);
  EXPECT_EQ(rankd.Wait(), 0);
}

}  // namespace
}  // namespace rankd::test
