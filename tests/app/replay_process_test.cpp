// Every run is a replay, checked from outside: the autopilot plays a session in one process, and
// `reefdash --verify` of each replay it kept, in a fresh process, must reach the very result the
// session logged; `--replay --headless` plays it through the whole game the same way. Tampered
// copies (one steering delta, a frame removed, the revive moved or doubled, a 1 s step, the
// claimed time raised, cut short, another build, garbage) must each differ or be refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"
#include "tests/app/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using reef::test::GameProcess;

constexpr std::string_view kKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

std::vector<std::string> Common(const std::filesystem::path& prefs) {
  return {"--set", "window.width=320", "--set", "window.height=180", "--set", "prefs.path=" + prefs.string(),
          "--set", "prefs.key=" + std::string(kKey), "--set", "ranking.serverUrl=http://127.0.0.1:9/reefDash/reefDash.php"};
}

struct Verified {
  std::optional<int> exit;
  nlohmann::json json;  // the one JSON line
  std::string output;
};

class ReplayProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::filesystem::temp_directory_path() /
           ("reef-replay-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Seed 7 takes a revive in its first run; 30 frames a second.
    std::vector<std::string> args = {"--headless", "--autopilot", "3", "--seed", "7", "--give-up", "30", "--dt", "0.0333"};
    for (auto& a : Common(dir_ / "prefs.bin")) args.push_back(a);
    GameProcess game(args, dir_ / "session.log");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.Wait(480s)) << "the session did not end";
    session_ = game.Output();
    ASSERT_EQ(game.ExitCode(), 0) << session_;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static std::filesystem::path Kept(const char* name) { return dir_ / "replays" / name; }

  // Verifies in a fresh process, started in `folder` when one is given.
  static Verified Verify(const std::filesystem::path& file, const std::filesystem::path& folder = {}) {
    GameProcess game({"--verify", file.string()}, dir_ / (file.filename().string() + ".verify.log"), folder);
    Verified v;
    EXPECT_TRUE(game.Wait(120s));
    v.exit = game.ExitCode();
    v.output = game.Output();
    std::istringstream lines(v.output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.front() == '{') v.json = nlohmann::json::parse(line, nullptr, false);
    return v;
  }

  static reef::Replay Read(const std::filesystem::path& file) {
    reef::ReplayRead read = reef::ReadReplayFile(file);
    EXPECT_TRUE(read) << read.reason;
    return read.replay;
  }
  static std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static inline std::filesystem::path dir_;
  static inline std::string session_;
};

struct EndLine {
  int seconds = -1, points = -1, nearMisses = -1;
  std::string hit;
};
// The game's "Run over: T s, P points, near misses M, hit NAME" lines (bot: false) or the bot's
// "Autopilot run K: …" lines (bot: true) of a log, in order.
std::vector<EndLine> EndLines(const std::string& log, bool bot) {
  std::vector<EndLine> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(bot ? "Autopilot run " : "Run over: ");
    if (at == std::string::npos) continue;
    EndLine e;
    char hit[80] = {};
    const char* text = line.c_str() + at;
    const int n = bot ? std::sscanf(text, "Autopilot run %*d: %d s, %d points, near misses %d, hit %79[^,\n ]", &e.seconds, &e.points, &e.nearMisses, hit)
                      : std::sscanf(text, "Run over: %d s, %d points, near misses %d, hit %79[^,\n ]", &e.seconds, &e.points, &e.nearMisses, hit);
    if (n != 4) continue;
    e.hit = hit;
    out.push_back(e);
  }
  return out;
}

TEST_F(ReplayProcess, EachKeptReplayVerifiesToTheResultTheSessionLogged) {
  ASSERT_FALSE(HasFatalFailure());
  const auto ends = EndLines(session_, false);
  const auto runs = EndLines(session_, true);
  ASSERT_EQ(runs.size(), 3u);
  ASSERT_GE(ends.size(), 3u);

  for (const char* name : {"last.rdr", "best.rdr"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(Kept(name)));
    const Verified v = Verify(Kept(name));
    ASSERT_TRUE(v.json.is_object()) << v.output;
    EXPECT_EQ(v.json["verdict"], "matches") << v.json.dump();
    EXPECT_EQ(v.exit, 0);
    EXPECT_EQ(v.json["result"], v.json["claimed"]);
  }
  // The last replay is the session's last run, as the game and the bot saw it end.
  const Verified last = Verify(Kept("last.rdr"));
  const auto& result = last.json["result"];
  const EndLine& end = ends.back();
  EXPECT_EQ(result["seconds"], end.seconds);
  EXPECT_EQ(result["points"], end.points);
  EXPECT_EQ(result["nearMisses"], end.nearMisses);
  EXPECT_EQ(result["hit"], end.hit);
  // The bot's own view: time, points and what it saw the fish touch (it counts the near-miss
  // words it sees, which may miss one shown in two frames running).
  const EndLine& bot = runs.back();
  EXPECT_EQ(result["seconds"], bot.seconds);
  EXPECT_EQ(result["points"], bot.points);
  EXPECT_EQ(result["hit"], bot.hit);
  // The best one holds the session's revive.
  EXPECT_EQ(Read(Kept("best.rdr")).revives.size(), 1u) << "seed 7 no longer revives: pick a seed that does";
}

// A verifier is started wherever its operator starts it: the source tree, a folder of its own.
// The game finds its settings (the physics layers among them) either way, so the run is the same.
TEST_F(ReplayProcess, AReplayVerifiesTheSameWhateverFolderTheVerifierStartsIn) {
  ASSERT_FALSE(HasFatalFailure());
  const char* source = std::getenv("REEF_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path elsewhere = dir_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  for (const std::filesystem::path& folder : {std::filesystem::path(source), elsewhere}) {
    SCOPED_TRACE(folder.string());
    const Verified v = Verify(Kept("best.rdr"), folder);
    ASSERT_TRUE(v.json.is_object()) << v.output;
    EXPECT_EQ(v.json["verdict"], "matches") << v.json.dump();
  }
}

TEST_F(ReplayProcess, ReplayThroughTheWholeGameLogsTheEndLineAndMatches) {
  ASSERT_FALSE(HasFatalFailure());
  GameProcess game({"--replay", Kept("best.rdr").string(), "--headless", "--set", "window.width=320", "--set", "window.height=180"},
                   dir_ / "replay.log");
  ASSERT_TRUE(game.Wait(180s));
  const std::string out = game.Output();
  EXPECT_EQ(game.ExitCode(), 0) << out;
  EXPECT_NE(out.find("Replay: matches"), std::string::npos) << out;
  EXPECT_NE(out.find("Run over: "), std::string::npos);
}

TEST_F(ReplayProcess, TamperedReplaysDifferOrAreRefused) {
  ASSERT_FALSE(HasFatalFailure());
  const reef::Replay good = Read(Kept("best.rdr"));
  ASSERT_EQ(good.revives.size(), 1u);
  const std::size_t mid = good.frames.size() / 2;
  // The first frame of the run at 10 s of game time (the clock starts well before).
  std::size_t at10 = 0;
  for (std::uint64_t t = 0; at10 < good.frames.size() && t < 10'000'000; ++at10) t += good.frames[at10].stepMicros;

  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
    const char* expect;  // "differs", or a word of the refusal
  };
  auto edited = [&](std::function<void(reef::Replay&)> edit) {
    return [&good, edit] {
      reef::Replay r = good;
      edit(r);
      return reef::EncodeReplay(r);
    };
  };
  const std::vector<Case> cases = {
      {"one steering delta", edited([&](reef::Replay& r) { r.frames[mid].steerY += 256 * 400; }), "differs"},
      {"a frame removed", edited([&](reef::Replay& r) { r.frames.erase(r.frames.begin() + static_cast<long>(mid)); }), "differs"},
      {"revive before 20 s", edited([&](reef::Replay& r) { r.revives = {static_cast<std::uint32_t>(at10)}; }), "differs"},
      {"a second revive", edited([&](reef::Replay& r) { r.revives.push_back(r.revives.front() + 1); }), "revives"},
      {"a step of 1 s", edited([&](reef::Replay& r) { r.frames[mid].stepMicros = 1'000'000; }), "step"},
      {"time raised by one", edited([](reef::Replay& r) { r.result.seconds += 1; }), "differs"},
      {"truncated", [&] {
         auto b = reef::EncodeReplay(good);
         b.resize(b.size() - 7);
         return b;
       }, "cut short"},
      {"another build", edited([](reef::Replay& r) { r.contentHash[0] ^= 0x5A; }), "recorded by build"},
      {"garbage", [] {
         std::vector<std::uint8_t> b(4096);
         std::mt19937 rng(3);
         for (auto& x : b) x = static_cast<std::uint8_t>(rng());
         return b;
       }, "not a replay"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Verified v = Verify(Write("tampered-" + std::to_string(n++) + ".rdr", c.make()));
    ASSERT_TRUE(v.json.is_object()) << v.output;
    EXPECT_EQ(v.exit, 1);
    if (std::string(c.expect) == "differs") {
      EXPECT_EQ(v.json["verdict"], "differs") << v.json.dump();
    } else {
      EXPECT_EQ(v.json["verdict"], "refused") << v.json.dump();
      EXPECT_NE(v.json.value("reason", "").find(c.expect), std::string::npos) << v.json.dump();
    }
  }
}

}  // namespace
