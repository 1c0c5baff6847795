// The game state machine on its own: the Playing timeline (touch input, tutorial, clock), the
// per-second experience, the fog cycle, revives, the freeze after a crash, and the game pause.
#include <gtest/gtest.h>

#include "GameTestKit.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderSettings.h"
#include "game/Area.h"

namespace {

using engine::Color;
using reef::eGameState;

// Each wait of the game clock may end a frame late (the clock adds up frame times in floats).
constexpr float kWaitSlack = 3.5f / 60;

// The game state each frame's updates see.
class StateProbe : public engine::Behaviour {
  ENGINE_COMPONENT(StateProbe)
 public:
  void Update() override { seen.push_back(game->GetGameState()); }
  reef::GameSystem* game = nullptr;
  std::vector<eGameState> seen;
};

class StateTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    touch = eng.GetScene().CreateObject("Input")->AddComponent<engine::TouchInput>();
    auto* go = eng.GetScene().CreateObject("RunGame");
    run = go->AddComponent<reef::test::StubGame>();
    run->RealStates();  // the real state tasks, with the course objects a test sets
    run->SetSpeed(6);
    run->SetFogColors({{0.1f, 0.3f, 0.5f}, {0.1f, 0.5f, 0.5f}, {0.1f, 0.4f, 0.3f}, {0.2f, 0.2f, 0.4f}, {0, 0.1f, 0.2f}});
    run->SetFogLerpTime(0.4f);
    reef::FrameWork::gGame = run;
    auto* startObject = eng.GetScene().CreateObject("Start", nullptr, false);
    start = startObject->AddComponent<reef::Area>();
    run->SetStartArea(start);
  }
  void TearDown() override {
    GameTest::TearDown();
    engine::SecurePrefs::SetDefault(nullptr);
  }
  // An area of the course, moving, in the game's pool.
  reef::Area* AddPoolArea() {
    auto* area = eng.GetScene().CreateObject("Area", nullptr, false)->AddComponent<reef::Area>();
    area->GetGameObject().SetActive(true);
    area->Speed = 6;
    run->Pool().push_back(area);
    return area;
  }
  // Seconds of game clock until touch input comes on (from now), or -1 within `limit`.
  float UntilTouch(float limit) {
    for (int f = 0; f < static_cast<int>(limit * 60); ++f) {
      if (touch->Enabled()) return static_cast<float>(f) / 60.0f;
      driver->Step();
    }
    return -1;
  }
  engine::TouchInput* touch = nullptr;
  reef::test::StubGame* run = nullptr;
  reef::Area* start = nullptr;
};

TEST_F(StateTest, TouchInputComesOnWhenTheClockStartsAfterTheSlideInAndTheFirstTutorial) {
  // The second argument tells a new run (false) from a revive (true), which spends reviveCount and
  // continues the clock.
  run->SetGameState(eGameState::Playing, false);
  EXPECT_FALSE(touch->Enabled());
  EXPECT_TRUE(start->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(start->GetTransform().Position().x, 0);
  // 0.6 s of slide-in and 3 s of tutorial.
  EXPECT_NEAR(UntilTouch(10), 3.6f, kWaitSlack) << "the very first run shows the tutorial";
  EXPECT_TRUE(run->Tutorial());
  EXPECT_TRUE(engine::SecurePrefs::Default().GetBool("Tutorial", false));
  EXPECT_EQ(run->GetPlayTime(), 0) << "the clock starts now";
  EXPECT_FLOAT_EQ(start->Speed, 6);

  run->SetGameState(eGameState::Prepare);
  Frames(2);
  run->SetGameState(eGameState::Playing, false);
  EXPECT_NEAR(UntilTouch(10), 0.6f, kWaitSlack) << "later runs skip it";
}

TEST_F(StateTest, ExperienceIsOnePerWholeSecondAndTheClockGoesOnAfterARevive) {
  run->SetTutorial(true);
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  // Ending at half a second keeps the whole-second count clear of a frame more or less.
  Seconds(12.5f);
  EXPECT_EQ(run->GetPlayTime(), 12);
  EXPECT_FLOAT_EQ(run->Exp, 12);
  Seconds(25.1f);  // 37.6 s
  // Points added by hand must survive the revive, and they must not turn up in Exp, which is
  // checked at the end.
  run->Point += 3;
  run->SetGameState(eGameState::GameOver);
  const float crashedAt = run->PlayTime();
  EXPECT_NEAR(crashedAt, 37.6f, 0.05f);
  // This outlasts the two seconds for which a crash freezes the course. The revive is not spent by
  // the crash itself, so the count is still 1.
  Seconds(2.5f);
  EXPECT_EQ(run->reviveCount, 1);
  run->SetGameState(eGameState::Playing, true);
  EXPECT_NEAR(UntilTouch(3), 1.6f, kWaitSlack) << "0.6 s slide-in and a second of grace";
  EXPECT_EQ(run->reviveCount, 0);
  Frames(1);
  EXPECT_NEAR(run->PlayTime(), crashedAt, 0.05f) << "the clock continues, not from 0";
  EXPECT_EQ(run->Point, 3);
  // 37.6 s hold 37 whole seconds. A clock that paid them again after the revive would give more.
  EXPECT_FLOAT_EQ(run->Exp, 37);
}

TEST_F(StateTest, TheFogFollowsItsTargetChangingEveryTwentySecondsAndWrapping) {
  run->SetTutorial(true);
  // White is none of the run's fog colours, so the check after Prepare cannot pass by chance.
  engine::RenderSettings::SetFogColor({1, 1, 1});
  run->SetGameState(eGameState::Prepare);
  Frames(2);
  EXPECT_EQ(engine::RenderSettings::FogColor(), run->FogColors()[0]) << "Prepare sets the first at once";
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  // 19.9 s and then 0.2 s more put the two checks on either side of the change at 20 s.
  Seconds(19.9f);
  EXPECT_EQ(run->FogIndex(), 0);
  Seconds(0.2f);
  EXPECT_EQ(run->FogIndex(), 1);
  const Color before = engine::RenderSettings::FogColor();
  Frames(1);
  const Color after = engine::RenderSettings::FogColor();
  const Color target = run->FogColors()[1];
  // Green is compared because the first two colours have the same red and blue. One frame covers
  // 0.4 / 60 of the gap: with about 0.2 to go, green rises by about 0.0013.
  EXPECT_NEAR(after.g - before.g, (target.g - before.g) * (0.4f / 60), 1e-5f) << "frame time x lerp time";
  Seconds(80);  // 100 s: five changes, back to the first
  EXPECT_EQ(run->FogIndex(), 0);
  // At a rate of 0.4 per second, ten seconds leave e^-4, about 2 %, of the gap, which is well
  // inside the tolerance.
  Seconds(10);
  EXPECT_NEAR(engine::RenderSettings::FogColor().g, run->FogColors()[0].g, 0.02f);

  // After a revive the timer starts again from 20 while the index stays.
  Seconds(15);  // 125 s of play, index 1
  run->SetGameState(eGameState::GameOver);
  Seconds(2.5f);
  run->SetGameState(eGameState::Playing, true);
  UntilTouch(3);
  EXPECT_EQ(run->FogIndex(), 1);
  // The crash came five seconds into the interval, so a timer that had merely continued would
  // change the index after 15 s and fail this check.
  Seconds(19.9f);
  EXPECT_EQ(run->FogIndex(), 1);
  Seconds(0.2f);
  EXPECT_EQ(run->FogIndex(), 2);
}

TEST_F(StateTest, TheObstaclesTintFollowsTheFogsMood) {
  const std::vector<Color> tints{{0, 0, 0, 0.3f}, {0.9f, 0.9f, 0.8f, 0.6f}, {0, 0, 0, 0}};
  run->SetFogTints(tints);
  run->SetTutorial(true);
  engine::RenderSettings::SetTint({1, 0, 1, 1});
  run->SetGameState(eGameState::Prepare);
  Frames(2);
  EXPECT_EQ(engine::RenderSettings::Tint(), tints[0]) << "Prepare sets the first at once";
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  Seconds(30);  // ten seconds into the second mood: the tint has come with the fog
  EXPECT_EQ(run->FogIndex(), 1);
  EXPECT_NEAR(engine::RenderSettings::Tint().r, tints[1].r, 0.02f);
  EXPECT_NEAR(engine::RenderSettings::Tint().a, tints[1].a, 0.02f);
  // Moods beyond the tints given keep the last tint reached.
  Seconds(40);  // 70 s: the fourth mood, with no tint of its own
  EXPECT_EQ(run->FogIndex(), 3);
  EXPECT_NEAR(engine::RenderSettings::Tint().a, tints[2].a, 0.02f);
}

TEST_F(StateTest, ACrashFreezesTheCourseThenClearsIt) {
  run->SetTutorial(true);
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  Frames(10);
  auto* area = AddPoolArea();
  Frames(1);
  run->SetGameState(eGameState::GameOver);
  const float startX = start->GetTransform().Position().x, areaX = area->GetTransform().Position().x;
  Seconds(1.9f);
  EXPECT_FLOAT_EQ(start->GetTransform().Position().x, startX) << "frozen";
  EXPECT_FLOAT_EQ(area->GetTransform().Position().x, areaX);
  EXPECT_TRUE(area->GetGameObject().ActiveSelf());
  Seconds(0.2f);
  EXPECT_FALSE(area->GetGameObject().ActiveSelf());
  EXPECT_FALSE(start->GetGameObject().ActiveSelf());
  EXPECT_TRUE(area->Enabled());
  EXPECT_TRUE(start->Enabled());
  EXPECT_EQ(start->Speed, 0);
  EXPECT_FLOAT_EQ(area->GetTransform().Position().x, areaX) << "stays where it froze until its next Begin";
}

// A crash left within the two seconds before its course is put away (a revive or a skip taken
// early, a viewer leaving) puts the course away then: no frozen area is left standing in the
// next run.
TEST_F(StateTest, LeavingACrashEarlyPutsItsCourseAway) {
  run->SetTutorial(true);
  struct Case {
    const char* name;
    eGameState next;
    bool revive;
  };
  for (const Case& c : {Case{"revive", eGameState::Playing, true}, Case{"skip", eGameState::Prepare, false}}) {
    SCOPED_TRACE(c.name);
    run->SetGameState(eGameState::Playing, false);
    UntilTouch(2);
    auto* area = AddPoolArea();
    Frames(2);
    run->SetGameState(eGameState::GameOver);
    Seconds(0.5f);
    ASSERT_FALSE(area->Enabled()) << "frozen";
    run->SetGameState(c.next, c.revive);
    EXPECT_FALSE(area->GetGameObject().ActiveSelf());
    EXPECT_TRUE(area->Enabled());
    if (c.revive) {
      EXPECT_TRUE(start->GetGameObject().ActiveSelf()) << "the revived run begins on the start piece";
    }
    run->SetGameState(eGameState::Prepare);
    Frames(2);
  }
}

// The revive panel's choice acts at the start of the next frame, before its physics and updates,
// where a played-back run takes its revive.
TEST_F(StateTest, ARevivedRunGoesOnAtTheStartOfTheNextFrame) {
  run->Init();  // the run recorder joins the frame
  run->SetTutorial(true);
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  Seconds(1);
  run->SetGameState(eGameState::GameOver);
  Seconds(2.5f);
  auto* probe = eng.GetScene().CreateObject("Probe")->AddComponent<StateProbe>();
  probe->game = run;
  run->ContinueRun();
  EXPECT_EQ(run->GetGameState(), eGameState::GameOver) << "not at once";
  Frames(1);
  ASSERT_EQ(probe->seen.size(), 1u);
  EXPECT_EQ(probe->seen.front(), eGameState::Playing) << "the frame's updates see the revived run";
  EXPECT_EQ(run->reviveCount, 1) << "the revive's own wait is still to come";
}

TEST_F(StateTest, TheGamePauseStopsTheClockButNotTheState) {
  run->SetTutorial(true);
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  Seconds(3);
  run->GamePause();
  EXPECT_EQ(run->GetTimeScale(), 0);
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  const float t = run->PlayTime();
  Frames(120);
  // Exact equality is intended: a paused clock adds nothing at all in these two seconds of frames.
  EXPECT_EQ(run->PlayTime(), t);
  EXPECT_EQ(run->GetGameState(), eGameState::Playing);
  run->GamePlay();
  EXPECT_EQ(run->GetTimeScale(), 1);
  Seconds(1);
  EXPECT_NEAR(run->PlayTime(), t + 1, 0.05f);
}

TEST_F(StateTest, ARepeatedStateIsIgnoredAndEachChangeIsLogged) {
  run->SetTutorial(true);
  run->SetGameState(eGameState::Playing, false);
  UntilTouch(2);
  Seconds(5);
  run->SetGameState(eGameState::Playing, true);  // ignored, value and all
  Frames(1);
  // A revive that got through would have spent the count down to 0 and shown in the log as a
  // second line.
  EXPECT_EQ(run->reviveCount, 1);
  EXPECT_GE(run->PlayTime(), 5.0f);
  int playingLines = 0;
  for (const std::string& line : Logged(engine::LogLevel::Info)) playingLines += line == "SetGameState Playing";
  EXPECT_EQ(playingLines, 1);
  run->SetGameState(eGameState::Paused);  // stops the task, starts none
  // Paused stops the task that advances the clock, so the time stands still although the time
  // scale was not touched.
  const float t = run->PlayTime();
  Seconds(1);
  EXPECT_EQ(run->PlayTime(), t);
}

}  // namespace
