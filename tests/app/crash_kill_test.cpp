// The game killed (SIGKILL) at random moments of autopilot play and started again, many times
// over one profile. The test reads the store file from outside with the game's key while the
// game plays: a file put in place by rename is always a whole state, so every state read is one
// the game had completely written. After each kill the file must still open, must be no older
// than the last state read before the kill (best time and level only rise, the owned-fish list
// only grows at its end), and the next start must restore exactly that state. A kill in the
// middle of a write leaves the temporary file behind; where a kill did not, the test leaves a
// partial one itself, and the next start must cope with it quietly.
//
// REEF_CRASH_KILLS sets the number of kills (default 5, for the sanitized CI build);
// REEF_CRASH_SEED repeats a sequence; REEF_GAME_BINARY runs another build of the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/BoundedRead.h"
#include "engine/prefs/CollectionSerializer.h"
#include "engine/prefs/DurableFile.h"
#include "engine/prefs/Obscured.h"
#include "engine/prefs/PrefsFile.h"
#include "engine/prefs/PrefsKey.h"
#include "player/PlayerSystem.h"
#include "tests/app/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using reef::PlayerSystem;
using reef::test::GameProcess;

constexpr std::string_view kKey = "7f0e1d2c3b4a59687766554433221100ffeeddccbbaa99887766554433221100";

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The profile as the game restores it from the store.
struct Profile {
  int best = 0;
  int points = 0;
  int level = 1;
  int challenge = 1;
  std::vector<int> fish;

  bool operator==(const Profile&) const = default;
  std::string Text() const {
    std::string f;
    for (int id : fish) f += (f.empty() ? "" : ",") + std::to_string(id);
    return "best " + std::to_string(best) + " s, points " + std::to_string(points) + ", level " +
           std::to_string(level) + ", challenge " + std::to_string(challenge) + ", fish " + f;
  }
};

template <typename T>
T Get(const engine::PrefEntries& entries, std::string_view key, T fallback) {
  auto it = entries.find(key);
  if (it == entries.end()) return fallback;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : fallback;
}

// The store file read with the game's key: nothing when it is absent (a profile never written
// yet), an error text when it does not open.
struct StoreRead {
  std::optional<Profile> profile;
  std::string error;
};

StoreRead ReadStore(const std::filesystem::path& path) {
  StoreRead out;
  std::vector<std::uint8_t> file;
  std::string error;
  switch (engine::ReadBoundedFile(path, engine::read_limit::kStore, file, error)) {
    case engine::ReadStatus::Missing: return out;
    case engine::ReadStatus::Failed: out.error = error; return out;
    case engine::ReadStatus::Ok: break;
  }
  std::vector<std::uint8_t> payload;
  engine::PrefEntries entries;
  if (engine::UnsealPrefsFile(file, *engine::PrefsKey::Parse(kKey), payload) != engine::UnsealStatus::Ok) {
    out.error = "the store fails authentication (" + std::to_string(file.size()) + " bytes)";
    return out;
  }
  if (!engine::DecodePrefEntries(payload, entries)) {
    out.error = "the store does not parse";
    return out;
  }
  Profile p;
  p.best = Get(entries, PlayerSystem::kBestScoreKey, 0);
  p.points = Get(entries, PlayerSystem::kPointKey, 0);
  p.level = std::clamp(Get(entries, PlayerSystem::kLevelKey, 1), 1, PlayerSystem::kMaxLevel);
  p.challenge = Get(entries, PlayerSystem::kChallengeKey, 1);
  const std::string list = Get(entries, PlayerSystem::kMyFishListKey, std::string());
  try {
    if (!list.empty())
      for (const engine::ObscuredInt& id : engine::DeserializeFromBase64<std::vector<engine::ObscuredInt>>(list))
        p.fish.push_back(id);
  } catch (const engine::SerializationError& e) {
    out.error = std::string("the owned-fish list does not read: ") + e.what();
    return out;
  }
  if (std::find(p.fish.begin(), p.fish.end(), 1) == p.fish.end()) p.fish.push_back(1);
  out.profile = p;
  return out;
}

// Why `later` is older than `earlier`, or nothing.
std::optional<std::string> Older(const Profile& later, const Profile& earlier) {
  if (later.best < earlier.best) return "the best time went back";
  if (later.level < earlier.level) return "the level went back";
  if (later.fish.size() < earlier.fish.size() || !std::equal(earlier.fish.begin(), earlier.fish.end(), later.fish.begin()))
    return "owned fish were lost";
  return std::nullopt;
}

// "PlayerSystem: profile restored: best B s, points P, level L, challenge C, fish 1,4,7".
std::optional<Profile> RestoredProfile(const std::string& output) {
  for (const std::string& line : reef::test::LogLines(output, "info")) {
    constexpr std::string_view kHead = "PlayerSystem: profile restored: ";
    if (line.rfind(kHead, 0) != 0) continue;
    Profile p;
    int used = 0;
    if (std::sscanf(line.c_str() + kHead.size(), "best %d s, points %d, level %d, challenge %d, fish %n", &p.best,
                    &p.points, &p.level, &p.challenge, &used) != 4 || used == 0)
      return std::nullopt;
    std::string rest = line.substr(kHead.size() + static_cast<size_t>(used));
    for (size_t at = 0; at < rest.size();) {
      size_t comma = rest.find(',', at);
      p.fish.push_back(std::atoi(rest.substr(at, comma - at).c_str()));
      at = comma == std::string::npos ? rest.size() : comma + 1;
    }
    return p;
  }
  return std::nullopt;
}

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// What a restarted game must not say about its store: errors of any kind, and the warnings of a
// profile that was damaged or cannot be written.
std::vector<std::string> Alarms(const std::string& output) {
  std::vector<std::string> found = reef::test::CrashReports(output);
  for (const std::string& e : reef::test::LogLines(output, "error")) found.push_back("error: " + e);
  for (const std::string& w : reef::test::LogLines(output, "warning"))
    if (w.find("prefs") != std::string::npos || w.find("PlayerSystem") != std::string::npos ||
        w.find("profile") != std::string::npos)
      found.push_back("warning: " + w);
  return found;
}

class CrashKill : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-crash-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    store = dir / "prefs.bin";
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(dir, ec);
  }

  std::vector<std::string> Args(int runs, unsigned seed) const {
    // The bot lets go after 30 s of a run, so that a run ends within the test's time.
    return {"--headless", "--autopilot", std::to_string(runs), "--seed", std::to_string(seed), "--give-up", "30", "--dt", "0.0333",
            "--set", "window.width=320", "--set", "window.height=180",
            "--set", "prefs.path=" + store.string(), "--set", "prefs.key=" + std::string(kKey),
            // Nothing answers here: a ranking server must not hand the game another best time.
            "--set", "ranking.serverUrl=http://127.0.0.1:9/reefDash/reefDash.php"};
  }

  // Waits until the game has logged its restored profile; checks it is `expected`.
  void ExpectRestored(GameProcess& game, const Profile& expected, int cycle) {
    const auto until = std::chrono::steady_clock::now() + 180s;
    std::optional<Profile> restored;
    while (!(restored = RestoredProfile(game.Output())) && !game.Ended() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(restored) << "start " << cycle << " logged no restored profile (" << game.How() << "):\n"
                          << game.Output();
    EXPECT_EQ(restored->Text(), expected.Text()) << "start " << cycle << " did not restore the last written state";
  }

  std::filesystem::path dir;
  std::filesystem::path store;
};

TEST_F(CrashKill, EveryKillLeavesTheLastWrittenProfileForTheNextStart) {
  const int kills = EnvInt("REEF_CRASH_KILLS", 5);
  const unsigned seed = static_cast<unsigned>(EnvInt("REEF_CRASH_SEED", static_cast<int>(std::random_device{}() % 100000)));
  SCOPED_TRACE("REEF_CRASH_SEED=" + std::to_string(seed) + " REEF_CRASH_KILLS=" + std::to_string(kills));
  std::mt19937 random(seed);
  const std::filesystem::path temp = store.string() + ".tmp";

  Profile last;  // the newest state known to be on disk (none yet: a new profile)
  last.fish = {1};
  int leftTemp = 0, planted = 0, writesSeen = 0;
  for (int cycle = 0; cycle < kills; ++cycle) {
    SCOPED_TRACE("kill " + std::to_string(cycle + 1));
    const std::filesystem::path output = dir / ("game-" + std::to_string(cycle) + ".log");
    GameProcess game(Args(1000, seed + static_cast<unsigned>(cycle)), output);
    ASSERT_TRUE(game.Started()) << GameProcess::Binary();
    ExpectRestored(game, last, cycle + 1);
    if (HasFailure()) return;

    // A random moment: in the menu or the first run, or up to a second and a half after the
    // end of the first run, while the profile is being written.
    const size_t afterRuns = std::uniform_int_distribution<size_t>(0, 1)(random);
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random));
    std::optional<std::chrono::steady_clock::time_point> killAt;
    if (afterRuns == 0) killAt = std::chrono::steady_clock::now() + delay;
    const auto until = std::chrono::steady_clock::now() + 600s;
    while (!game.Ended()) {
      StoreRead seen = ReadStore(store);
      ASSERT_TRUE(seen.error.empty()) << "while the game plays: " << seen.error;
      if (seen.profile && !(*seen.profile == last)) {
        std::optional<std::string> older = Older(*seen.profile, last);
        ASSERT_FALSE(older) << *older << ": " << last.Text() << " then " << seen.profile->Text();
        last = *seen.profile;
        ++writesSeen;
      }
      const auto now = std::chrono::steady_clock::now();
      if (!killAt && Count(game.Output(), "Autopilot run ") >= afterRuns) killAt = now + delay;
      if (killAt && now >= *killAt) {
        game.Kill(SIGKILL);
        ASSERT_TRUE(game.Wait(30s));
      }
      ASSERT_LT(now, until) << "run " << afterRuns << " did not end:\n" << game.Output();
      std::this_thread::sleep_for(2ms);
    }
    const std::string said = game.Output();
    ASSERT_EQ(game.Signal(), SIGKILL) << "the game ended by itself (" << game.How() << "):\n" << said;
    for (const std::string& alarm : Alarms(said)) ADD_FAILURE() << "before the kill: " << alarm;

    // What the kill left: a whole state, no older than the last one seen.
    StoreRead left = ReadStore(store);
    ASSERT_TRUE(left.error.empty()) << "after the kill: " << left.error;
    if (left.profile) {
      std::optional<std::string> older = Older(*left.profile, last);
      ASSERT_FALSE(older) << *older << ": " << last.Text() << " then " << left.profile->Text();
      last = *left.profile;
    }
    if (std::filesystem::exists(temp)) {
      ++leftTemp;
    } else if (std::filesystem::exists(store)) {
      // The first half of the state, as a write cut short leaves it.
      std::vector<std::uint8_t> bytes;
      std::string error;
      ASSERT_EQ(engine::ReadBoundedFile(store, engine::read_limit::kStore, bytes, error), engine::ReadStatus::Ok) << error;
      std::ofstream(temp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size() / 2));
      ++planted;
    }
  }

  // One more start restores what the last kill left, and says nothing alarming about it.
  GameProcess game(Args(1000, seed + 999), dir / "game-last.log");
  ASSERT_TRUE(game.Started());
  ExpectRestored(game, last, kills + 1);
  game.Kill(SIGKILL);
  ASSERT_TRUE(game.Wait(30s));
  for (const std::string& alarm : Alarms(game.Output())) ADD_FAILURE() << "last start: " << alarm;

  // The replay the kills left beside the profile is whole, and the run it holds verifies.
  if (const auto kept = dir / "replays" / "last.rdr"; std::filesystem::exists(kept)) {
    GameProcess verify({"--verify", kept.string()}, dir / "verify.log");
    ASSERT_TRUE(verify.Wait(120s));
    EXPECT_EQ(verify.ExitCode(), 0) << verify.Output();
    EXPECT_NE(verify.Output().find("\"verdict\":\"matches\""), std::string::npos) << verify.Output();
  }

  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
        << "a store was moved aside: " << entry.path().filename();
  std::printf("[ crash    ] %d kills, %d states seen on disk, %d left the temporary file, %d planted; %s\n", kills,
              writesSeen, leftTemp, planted, last.Text().c_str());
}

}  // namespace
