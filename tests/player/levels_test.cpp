// Experience into levels, and the challenge list: progress shown, completion paid once, the end
// of the list. The real "exp" (60, 90, 120 … 2000) and "challenge" tables are used.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "game/GameSystem.h"

namespace reef::test {
namespace {

using Levels = PlayerFixture;

TEST_F(Levels, ExperienceBecomesLevelsAndTheRestStays) {
  struct Case {
    const char* what;
    int level;
    float exp;
    int wantLevel;
    float wantExp;
  };
  const Case cases[] = {
      {"just below the threshold", 1, 59.5f, 1, 59.5f},
      {"exactly the threshold", 1, 60.0f, 2, 0.0f},
      {"two thresholds and some", 1, 60.0f + 90.0f + 5.0f, 3, 5.0f},
      // From 19 to 20 with more than the level-20 threshold left: level 20 takes nothing away.
      {"through the top level", 19, 1750.0f + 2000.0f + 10.0f, 20, 2010.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenStore().DeleteAll();
    PlayerSystem& p = Boot();
    p.SetLevel(c.level);
    p.SetExp(c.exp);
    Frames(30);
    EXPECT_EQ(p.Level(), c.wantLevel);
    EXPECT_FLOAT_EQ(p.Exp(), c.wantExp);
    EXPECT_EQ(Prefs().GetInt("Level", -1), c.wantLevel);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("Exp", -1), c.wantExp);
  }
}

TEST_F(Levels, TwoGainsAtOnceAreNotCountedTwice) {
  PlayerSystem& p = Boot();
  p.SetExp(50.0f);  // a task that ends at once: 50 of 60
  Frames(2);
  // A challenge and the run's earnings both add experience in one frame: each starts a task.
  p.SetExp(p.Exp() + 40.0f);
  p.SetExp(p.Exp() + 80.0f);
  Frames(30);
  EXPECT_EQ(p.Level(), 3);  // 170 - 60 - 90 = 20 left
  EXPECT_FLOAT_EQ(p.Exp(), 20.0f);
}

// Challenge 1 is "play 3 times" (10 experience, 50 points); 27 is the last one.
TEST_F(Levels, AChallengeIsShownThenPaidOnceAndTheNextStartsFromZero) {
  PlayerSystem& p = Boot();
  p.challengeCurValue = 2;
  p.UpdateChallenge();
  Seconds(2);
  EXPECT_EQ(p.ChallengeIndex, 1);
  EXPECT_EQ(p.challengeType, static_cast<int>(eChallengeType::PlayCount));
  EXPECT_EQ(p._challengeMaxValue, 3);
  EXPECT_EQ(p.Point(), 0);

  p.challengeCurValue = 12;  // counting goes past the target
  p.UpdateChallenge();
  Seconds(0.35);
  EXPECT_EQ(p.ChallengeIndex, 2);
  EXPECT_EQ(p.challengeCurValue, 0);
  EXPECT_EQ(p.Point(), 50);
  EXPECT_FLOAT_EQ(p.Exp(), 10.0f);
  EXPECT_EQ(Prefs().GetInt("Challenge", -1), 2);
  EXPECT_EQ(Prefs().GetInt("Point", -1), 50);
  // The next challenge (survive 20 seconds in one run) is loaded a second later.
  EXPECT_TRUE(p.IsChallenge(eChallengeType::PlayCount));
  Seconds(1);
  EXPECT_TRUE(p.IsChallenge(eChallengeType::SurviveRun));
  EXPECT_EQ(p._challengeMaxValue, 20);
  // Nothing carries over: another update pays nothing.
  p.UpdateChallenge();
  Seconds(2);
  EXPECT_EQ(p.ChallengeIndex, 2);
  EXPECT_EQ(p.Point(), 50);
}

TEST_F(Levels, OnlyTheCurrentChallengesKindCountsAndByItsAmount) {
  PlayerSystem& p = Boot();
  struct Case {
    eChallengeType current, counted;
    int by, expected;
  };
  const Case cases[] = {{eChallengeType::CollectPoint, eChallengeType::CollectPoint, 1, 1},
                        {eChallengeType::CollectPoint, eChallengeType::CollectPoint, 3, 3},
                        {eChallengeType::CollectPoint, eChallengeType::NewFish, 1, 0},
                        {eChallengeType::HitJellyfish, eChallengeType::HitSharkA, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.current) * 100 + static_cast<int>(c.counted));
    p.challengeType = static_cast<int>(c.current);
    p.challengeCurValue = 0;
    EXPECT_EQ(p.CountChallenge(c.counted, c.by), c.current == c.counted);
    EXPECT_EQ(p.challengeCurValue, c.expected);
  }
}

TEST_F(Levels, TheLastChallengeEndsTheList) {
  PlayerSystem& p = Boot();
  p.ChallengeIndex = 27;  // survive 120 seconds in one run: 140 experience, 1350 points
  p.challengeCurValue = 120;
  p.UpdateChallenge();
  Seconds(2);
  EXPECT_EQ(p.ChallengeIndex, 28);
  EXPECT_EQ(Prefs().GetInt("Challenge", -1), 28);
  EXPECT_EQ(p.challengeType, static_cast<int>(eChallengeType::None));
  EXPECT_EQ(p.Point(), 1350);
  // Further updates change nothing.
  p.challengeCurValue = 500;
  p.UpdateChallenge();
  Seconds(2);
  EXPECT_EQ(p.ChallengeIndex, 28);
  EXPECT_EQ(p.Point(), 1350);
  EXPECT_EQ(p.challengeType, static_cast<int>(eChallengeType::None));
}

TEST_F(Levels, PrepareRunsTheChallengeUpdateAndCreditsAfterAPause) {
  PlayerSystem& p = Boot();
  p.challengeCurValue = 3;
  auto handle = host->StartTask(p.PrepareState(), "prepare");
  Seconds(0.2);
  EXPECT_TRUE(host->IsTaskRunning(handle));
  EXPECT_EQ(p.Point(), 0);
  Seconds(0.2);
  EXPECT_FALSE(host->IsTaskRunning(handle));
  EXPECT_EQ(p.Point(), 50);
  EXPECT_EQ(p.ChallengeIndex, 2);
}

// The game run counts the time challenges; a revive starts play again.
TEST_F(Levels, ARunJoinedByAReviveCountsForTheTotalButNotForOneRun) {
  Prefs().SetBool("Tutorial", true);
  PlayerSystem& p = Boot();
  auto* game = p.GetGameObject().AddComponent<GameSystem>();
  game->Init();
  FrameWork::gGame = game;
  ASSERT_TRUE(Run(game->SysRestore()));
  // Two stretches of about 17 seconds of play, joined by a revive.
  auto playTwiceWithARevive = [&] {
    game->SetGameState(eGameState::Playing, false);
    Seconds(0.6 + 17);
    game->SetGameState(eGameState::GameOver);
    Seconds(1.5);
    game->SetGameState(eGameState::Playing, true);
    Seconds(1.6 + 17);
    game->SetGameState(eGameState::GameOver);
    Seconds(1.5);
  };
  struct Case {
    const char* what;
    int index;  // 2: survive 20 seconds in one run; 7: survive 120 seconds in total
    int progressBefore;
    bool completed;
  };
  for (const Case& c : {Case{"one run", 2, 0, false}, Case{"in total", 7, 100, true}}) {
    SCOPED_TRACE(c.what);
    p.ChallengeIndex = c.index;
    p.UpdateChallenge();
    Seconds(0.5);
    p.challengeCurValue = c.progressBefore;
    playTwiceWithARevive();
    p.UpdateChallenge();
    Seconds(0.5);
    EXPECT_EQ(p.ChallengeIndex, c.completed ? c.index + 1 : c.index) << "progress " << p.challengeCurValue;
  }
}

}  // namespace
}  // namespace reef::test
