// An operator's SIGTERM (or a Ctrl-C) ends a headless session the ordinary way: the engine quits,
// the profile is flushed and the process exits by itself instead of dying on the signal or
// running on.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/app/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using reef::test::GameProcess;

TEST(StopSignal, EndsAHeadlessSessionCleanly) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("reef-stop-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path prefs = dir / ("prefs-" + std::to_string(signal) + ".bin");
    GameProcess game({"--headless", "--dt", "0.0333", "--autopilot", "1000", "--give-up", "3", "--set", "window.width=320", "--set",
                      "window.height=180", "--set", "prefs.path=" + prefs.string(), "--set",
                      "ranking.serverUrl=http://127.0.0.1:9/reefDash/reefDash.php"},
                     dir / ("game-" + std::to_string(signal) + ".log"));
    ASSERT_TRUE(game.Started()) << GameProcess::Binary();
    // Into the session: a run has ended, so there is a profile to flush.
    for (int i = 0; i < 3000 && !game.Ended() && game.Output().find("Autopilot run 1:") == std::string::npos; ++i)
      std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(game.Ended()) << game.How() << "\n" << game.Output();
    game.Kill(signal);
    ASSERT_TRUE(game.Wait(120s)) << "the game ran on after the signal";
    const std::string said = game.Output();
    EXPECT_TRUE(game.ExitCode().has_value()) << "the game died on the signal (" << game.How() << ")";
    EXPECT_NE(said.find("headless: stopping on a signal"), std::string::npos) << said;
    for (const std::string& report : reef::test::CrashReports(said)) ADD_FAILURE() << report;
    EXPECT_TRUE(std::filesystem::exists(prefs)) << "the profile was not written";
    EXPECT_FALSE(std::filesystem::exists(prefs.string() + ".tmp")) << "a write was left half done";
  }
  std::error_code ec;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir, ec);
}

}  // namespace
