// The autopilot plays the real game headless on a fast manual clock: a few whole runs through
// the menu, the course, crashes, the revive panel and the other panels, with the profile's
// invariants checked after every run; and a profile whose store disagrees with play is caught.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "app/Autopilot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "tests/engine/prefs_fixture.h"
#include "tests/support/BootedGame.h"
#include "ui/UISystem.h"

namespace {

// The booted game on a fast manual clock (30 frames a second) with the shipped settings in a
// small window (cheap for the software renderer; the bot reads sizes from the game), and a saved
// profile the bot's checks read back from the disk. The bot plays from the first scene on.
class AutopilotGame : public reef::test::BootedGame {
 protected:
  AutopilotGame()
      : BootedGame({.appSettings = true, .settings = {"window.width=320", "window.height=180"}, .dt = 1.0 / 30}) {}
  void SetUp() override {
    BootedGame::SetUp();
    if (!HasFatalFailure()) LoadFirstScene();
  }

  // Frames until the bot is done (or a bound of game minutes runs out), noting the panels that
  // came up on the way.
  bool Play(reef::app::Autopilot& pilot, double minutes) {
    for (int f = 0; f < minutes * 60 * 30 && !pilot.Done(); ++f) {
      driver->Step();
      if (reef::FrameWork::gUI)
        for (const char* name : {"_Store", "_Ranking", "_Setting", "_Revive"})
          if (engine::GameObject* panel = reef::FrameWork::gUI->Find(name); panel && panel->ActiveInHierarchy())
            shown.insert(name);
    }
    return pilot.Done();
  }
  std::set<std::string> shown;
};

TEST_F(AutopilotGame, PlaysFiveRunsKeepingTheProfileSound) {
  // Each run is let go after 25 s: over the 20 s that earn a revive offer, within CI's time.
  reef::app::Autopilot pilot(*eng, {5, 3, 25});
  ASSERT_TRUE(Play(pilot, 30)) << "the bot did not finish its runs";
  EXPECT_EQ(pilot.ExitCode(), 0);
  const auto runs = Lines(engine::LogLevel::Info, "Autopilot run ");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_NE(runs[0].find("Autopilot run 1: "), std::string::npos) << runs[0];
  EXPECT_NE(runs[0].find(" points, near misses "), std::string::npos) << runs[0];
  const auto summary = Lines(engine::LogLevel::Info, "Autopilot: 5 runs, median ");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_NE(summary[0].find(" s, longest frame "), std::string::npos) << summary[0];
  // Every run ended on a volume of the course, and the best time is the longest run.
  for (const std::string& r : runs) EXPECT_EQ(r.find("hit nothing"), std::string::npos) << r;
  int best = 0;
  for (int s : pilot.RunSeconds()) best = std::max(best, s);
  EXPECT_EQ(reef::FrameWork::gPlayer->BestScore(), best);
  // On the way it looked into every panel of the menu, and every crash brought the revive panel.
  EXPECT_EQ(shown, (std::set<std::string>{"_Store", "_Ranking", "_Setting", "_Revive"}));
}

// The human model plays from the picture: nothing it has passed covers the fish or much of the
// view, and what ends its runs was in sight for at least its reaction time.
TEST_F(AutopilotGame, TheHumanModelPlaysFromAPictureThePassedCourseKeepsClear) {
  reef::app::Autopilot::Config config{2, 4, 20};
  config.player = reef::app::Autopilot::Config::Player::Human;
  reef::app::Autopilot pilot(*eng, config);
  ASSERT_TRUE(Play(pilot, 10)) << "the human model did not finish its runs";
  EXPECT_EQ(pilot.ExitCode(), 0);
  const reef::app::RunSight::Totals& sight = pilot.Sight();
  EXPECT_GT(sight.frames, 300) << "every frame of the runs is looked at";
  EXPECT_EQ(sight.framesFishCovered, 0) << "something passed came between the camera and the fish";
  EXPECT_LE(sight.worstCover, 0.03f) << "passed obstacles covered much of the view";
  EXPECT_LE(sight.framesHiddenByFish * 100, sight.frames) << "the fish's body hid obstacles at its own depth";
  EXPECT_EQ(pilot.UnfairDeaths(), 0);
  EXPECT_GT(pilot.LowestContrast().lowest, 1.0f) << "the obstacles' contrast is read from the picture";
  // Runs under 20 s see the first fog mood only, and each measurement is tallied under it.
  ASSERT_TRUE(pilot.ContrastShares().contains(0)) << "no contrast measured in the first fog mood";
  const reef::app::RunSight::Share& first = pilot.ContrastShares().at(0).all;
  EXPECT_GT(first.samples, 0);
  EXPECT_LE(first.met, first.samples);
  EXPECT_EQ(Lines(engine::LogLevel::Info, "Autopilot contrast of the obstacles ahead by fog mood: fog 0: ").size(), 1u);
  // Each run names the area it opened with, and each death where it happened.
  const auto openings = Lines(engine::LogLevel::Info, "Autopilot opening ");
  EXPECT_EQ(openings.size(), 2u);
  for (const std::string& o : openings) EXPECT_NE(o.find(": Area"), std::string::npos) << o;
  EXPECT_GE(Lines(engine::LogLevel::Info, "Autopilot death ").size(), static_cast<size_t>(pilot.ObstacleDeaths()));
  EXPECT_EQ(Lines(engine::LogLevel::Info, "Autopilot sight ").size(), 2u);
  EXPECT_EQ(Lines(engine::LogLevel::Info, "Autopilot: player human (reaction 0.25 s): median ").size(), 1u);
}

// Nobody steering: every opening puts an obstacle in the fish's way within seconds.
TEST_F(AutopilotGame, AnIdleFishMeetsTheOpeningsFirstObstacle) {
  reef::app::Autopilot::Config config{3, 6, 0};
  config.player = reef::app::Autopilot::Config::Player::Idle;
  reef::app::Autopilot pilot(*eng, config);
  ASSERT_TRUE(Play(pilot, 10));
  EXPECT_EQ(pilot.ExitCode(), 0);
  for (int seconds : pilot.RunSeconds()) EXPECT_LE(seconds, 8);
  EXPECT_EQ(pilot.ObstacleDeaths(), 3);
}

// A player with points to spend looks into the store before the first run and buys a fish there.
class RichAutopilotGame : public AutopilotGame {
 protected:
  void Profile(engine::SecurePrefs& prefs) override { prefs.SetInt("Point", 5000); }
};

TEST_F(RichAutopilotGame, BuysAFishWithThePointsItHas) {
  reef::app::Autopilot pilot(*eng, {1, 7, 10});
  // The store comes before the first run; what it bought shows when the run starts.
  auto playing = [] { return reef::FrameWork::gGame && reef::FrameWork::gGame->GetGameState() == reef::eGameState::Playing; };
  for (int f = 0; f < 2 * 60 * 30 && !playing(); ++f) {
    driver->Step();
    if (engine::GameObject* store = reef::FrameWork::gUI ? reef::FrameWork::gUI->Find("_Store") : nullptr)
      if (store->ActiveInHierarchy()) shown.insert("_Store");
  }
  ASSERT_TRUE(playing()) << "no run started";
  EXPECT_TRUE(shown.count("_Store"));
  const reef::PlayerSystem& player = *reef::FrameWork::gPlayer;
  EXPECT_EQ(player.MyFishCount(), 2) << "one fish bought";
  EXPECT_LT(player.Point(), 5000);
  EXPECT_EQ(engine::SecurePrefs::Default().GetInt("Point", 0), player.Point());
  ASSERT_TRUE(Play(pilot, 10)) << "the bot did not finish its run";
  EXPECT_EQ(pilot.ExitCode(), 0);
}

TEST_F(AutopilotGame, AStoreThatDisagreesWithPlayFailsTheSession) {
  reef::app::Autopilot pilot(*eng, {3, 5, 15});
  // Back in the menu after the first run, once the run is credited, the stored best time goes
  // astray behind the game's back.
  bool played = false;
  int inMenu = 0;
  for (int f = 0; f < 30 * 60 * 30 && !pilot.Done(); ++f) {
    driver->Step();
    const reef::eGameState s = reef::FrameWork::gGame ? reef::FrameWork::gGame->GetGameState() : reef::eGameState::None;
    played = played || s == reef::eGameState::Playing;
    if (played && s == reef::eGameState::Prepare && ++inMenu == 18)
      engine::SecurePrefs::Default().SetInt("BestScore", 99999);
  }
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.ExitCode(), 1);
  EXPECT_EQ(pilot.RunSeconds().size(), 1u) << "the session stops at the first failed check";
  ExpectError("Autopilot: after run 1: BestScore is 99999 in the store");
  EXPECT_EQ(Lines(engine::LogLevel::Error, "Autopilot: after run 1: BestScore is 99999 in the store").size(), 1u);
}

// The check reads the profile back from the disk: writes the disk refuses (a folder that turned
// read-only) fail the session although the store's memory agrees with play.
TEST_F(AutopilotGame, AProfileTheDiskDidNotTakeFailsTheSession) {
  reef::app::Autopilot pilot(*eng, {3, 5, 15});
  std::unique_ptr<prefs_test::PermissionsBind> bind;
  for (int f = 0; f < 30 * 60 * 30 && !pilot.Done(); ++f) {
    driver->Step();
    const reef::eGameState s = reef::FrameWork::gGame ? reef::FrameWork::gGame->GetGameState() : reef::eGameState::None;
    // The folder turns read-only once the second run is under way: the check after the first
    // run has been made by then, whatever the pilot's settle time took on a loaded machine.
    if (!bind && s == reef::eGameState::Playing && pilot.RunSeconds().size() == 1u) {
      bind = std::make_unique<prefs_test::PermissionsBind>();
      std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      if (const int probe = ::open((dir / "probe").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600); probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "permissions do not bind here";
      }
    }
  }
  bind.reset();
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  ASSERT_TRUE(pilot.Done());
  EXPECT_EQ(pilot.ExitCode(), 1);
  EXPECT_EQ(pilot.RunSeconds().size(), 2u) << "the session stops at the check after the refused writes";
  // The refused writes, and what the check then finds: the disk behind play.
  ExpectError("prefs: the preferences were not saved (cannot create ");
  ExpectError("Autopilot: after run 2: ");
  EXPECT_EQ(Lines(engine::LogLevel::Error, "Autopilot: after run 2: the profile was not saved").size(), 1u);
}

}  // namespace
