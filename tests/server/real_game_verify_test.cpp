// The verified ranking end to end: the real server with --verify-runs running the real game's
// --verify, and the real game playing autopilot runs against it. The session's best reaches the
// ranking once its replay re-runs; a forged 86,400 s with no replay, and the session's own
// replay tampered and sent by another player, never do.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RankdTestSupport.h"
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

// The one top-ten row's time (the ranking's best), 0 when empty.
int TopTime(int port) {
  const auto j = nlohmann::json::parse(Post(port, RankBodyFor(GenerateKeyPair().UserId())).body, nullptr, false);
  if (!j.is_object() || !j.contains("topTen") || j["topTen"].empty()) return 0;
  return j["topTen"][0].value("clearTime", 0);
}

TEST(RealGameVerify, TheSessionsBestIsRankedVerifiedAndForgedOrTamperedBestsNeverAre) {
  ScratchDir dir;
  const std::string portFile = dir / "rankd.port";
  ChildProcess rankd({(BinDir() / "reefdash-rankd").string(), "--listen", "127.0.0.1:0", "--data-dir", dir / "data",
                      "--port-file", portFile, "--verify-runs", (BinDir() / "reefdash").string(),
                      // The sanitized game reserves far more address space than a release build.
                      "--verify-memory-mb", "0", "--verify-cpu-seconds", "120", "--verify-deadline", "240"},
                     dir / "rankd.log");
  int port = 0;
  ASSERT_TRUE(Eventually([&] {
    std::ifstream in(portFile);
    return static_cast<bool>(in >> port) && Post(port, "", "/healthz", "GET").status == 200;
  }, 60)) << ReadAll(dir / "rankd.log");

  // Two autopilot runs, 30 frames a second; the game signs in and sends its best as it goes.
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/reefDash/reefDash.php";
  ChildProcess game({(BinDir() / "reefdash").string(), "--headless", "--autopilot", "2", "--seed", "7", "--give-up",
                     "30", "--dt", "0.0333", "--set", "window.width=320", "--set", "window.height=180", "--set",
                     "prefs.path=" + (dir / "prefs.bin"), "--set", std::string("prefs.key=") + kKey, "--set",
                     "ranking.serverUrl=" + url},
                    dir / "game.log");
  ASSERT_EQ(game.Wait(), 0) << ReadAll(dir / "game.log");
  const std::string log = ReadAll(dir / "game.log");
  int best = 0;
  {
    const auto at = log.find("Autopilot: 2 runs, median ");
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Autopilot: 2 runs, median %*f s, best %d s", &best), 1);
    ASSERT_GT(best, 0);
  }
  ASSERT_NE(log.find("{\"CMD\":\"102\""), std::string::npos) << "the best's replay was not uploaded\n" << log;
  EXPECT_TRUE(Eventually([&] { return TopTime(port) == best; }, 240))
      << "the session's best " << best << " s is not ranked\n" << ReadAll(dir / "rankd.log");

  const std::int64_t t0 = NowMillis();
  // A forged 86,400 s with no replay at all.
  const KeyPair forger = GenerateKeyPair();
  ASSERT_EQ(Post(port, SubmitBody(forger, "Forger", 86400, t0)).status, 200);
  // The session's best replay, tampered and claimed by another player for a seed of its own (the
  // session's seed is the session player's): claiming 86,400 s is refused on arrival; one
  // steering delta changed keeps the claimed time but not the re-run.
  reef::ReplayRead read = reef::ReadReplayFile(dir.Path() / "replays" / "best.rdr");
  ASSERT_TRUE(read) << read.reason;
  reef::Replay tampered = read.replay;
  ASSERT_GT(tampered.frames.size(), 10u);
  tampered.seed ^= 0x5a5a;
  const KeyPair tamperer = GenerateKeyPair();
  auto upload = [&](const reef::Replay& r, std::int64_t ts) {
    const std::vector<std::uint8_t> bytes = reef::EncodeReplay(r);
    return Post(port, SignedReplayBody(tamperer, reef::HashHex(r.contentHash), r.result.seconds, r.result.points,
                                       std::string(bytes.begin(), bytes.end()), ts));
  };
  ASSERT_EQ(Post(port, SubmitBody(tamperer, "Tamperer", 86400, t0)).status, 200);
  reef::Replay raised = tampered;
  raised.result.seconds = 86400;
  const auto refused = upload(raised, t0 + 1);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("replay refused"), std::string::npos) << refused.body;

  ASSERT_EQ(Post(port, SubmitBody(tamperer, "Tamperer", static_cast<std::uint32_t>(best), t0 + 2)).status, 200);
  tampered.frames[tampered.frames.size() / 2].steerX += 40 * reef::Replay::kSteerUnits;
  const auto taken = upload(tampered, t0 + 3);
  ASSERT_EQ(taken.status, 200) << taken.body;
  EXPECT_TRUE(Eventually([&] { return ReadAll(dir / "rankd.log").find("replay of " + tamperer.UserId() + " refused") !=
                                      std::string::npos; }, 240))
      << ReadAll(dir / "rankd.log");
  const std::string top = Post(port, RankBodyFor(GenerateKeyPair().UserId())).body;
  EXPECT_EQ(top.find("Forger"), std::string::npos) << top;
  EXPECT_EQ(top.find("Tamperer"), std::string::npos) << top;
  EXPECT_EQ(TopTime(port), best) << top;
  rankd.Signal(SIGTERM);
  EXPECT_EQ(rankd.Wait(), 0);
}

}  // namespace
}  // namespace rankd::test
