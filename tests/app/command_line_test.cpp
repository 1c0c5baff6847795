// The command line and settings from outside cannot crash the game: every number flag has a
// range (out of it: an error naming the flag and its default, exit status 2), numbers out of a
// setting's range or unknown keys are warnings, and the game plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

using namespace std::chrono_literals;
using reef::test::GameProcess;

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-cli-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(dir, ec);
  }
  // Runs the game headless on a profile of the test's own; the output.
  std::string Run(std::vector<std::string> args, int& code) {
    const std::vector<std::string> base = {"--headless", "--set", "window.width=320", "--set", "window.height=180",
                                           "--set", "prefs.path=" + (dir / "prefs.bin").string()};
    args.insert(args.begin(), base.begin(), base.end());
    GameProcess game(args, dir / ("game-" + std::to_string(++runs) + ".log"));
    EXPECT_TRUE(game.Started()) << GameProcess::Binary();
    EXPECT_TRUE(game.Wait(300s)) << "the game did not end";
    code = game.ExitCode().value_or(-1);
    const std::string said = game.Output();
    for (const std::string& report : reef::test::CrashReports(said)) ADD_FAILURE() << report;
    return said;
  }
  std::filesystem::path dir;
  int runs = 0;
};

TEST_F(CommandLine, ANumberFlagOutOfItsRangeIsAnErrorWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* named;  // in the error
  };
  const Case cases[] = {
      {{"--dt", "nan"}, "--dt"},
      {{"--dt", "1e-300"}, "--dt"},
      {{"--dt", "inf"}, "--dt"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "1e12"}, "--frames"},
      {{"--autopilot", "0"}, "--autopilot"},
      {{"--give-up", "-5"}, "--give-up"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1e10"}, "--seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    int code = 0;
    const std::string said = Run(c.args, code);
    EXPECT_EQ(code, 2) << said;
    EXPECT_NE(said.find(c.named), std::string::npos) << said;
    EXPECT_NE(said.find("default"), std::string::npos) << said;
  }
}

// Values that overflowed conversions or additions before: the defaults are used, each with a
// warning naming the key, and the game boots to its menu and ends well.
TEST_F(CommandLine, SettingsOutOfRangeAndUnknownKeysAreWarningsAndTheGamePlaysOn) {
  int code = -1;
  const std::string said = Run({"--frames", "240", "--dt", "0.0333", "--set", "window.width=1e12", "--set",
                                "ranking.timeoutSeconds=1e30", "--set", "input.referenceWidth=-3", "--set",
                                "prefs.pth=elsewhere.bin"},
                               code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("SetGameState Prepare"), std::string::npos) << "the menu did not come up:\n" << said;
  const std::vector<std::string> warnings = reef::test::LogLines(said, "warning");
  for (const char* named : {"'window.width' is 1000000000000, outside 1..16384; its default 1280",
                            "'input.referenceWidth' is -3", "unknown key 'prefs.pth' is ignored; did you mean 'prefs.path'?"}) {
    bool found = false;
    for (const std::string& line : warnings) found = found || line.find(named) != std::string::npos;
    EXPECT_TRUE(found) << "no warning says " << named << ":\n" << said;
  }
}

}  // namespace
