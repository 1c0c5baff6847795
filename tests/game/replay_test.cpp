// Runs are replays: a run recorded at 30, 60 or 144 frames a second, played back in the same
// process after other runs (so nothing an earlier run left may matter), ends in the same frame
// with the same result, and a played-back run settles nothing in the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/support/BootedGame.h"
#include "game/MyManualTranslate2D.h"
#include "game/RunReplay.h"
#include "ui/UIMenu.h"
#include "engine/core/Log.h"
#include "engine/widgets/UIButton.h"

namespace {

// The game with the shipped settings and a profile in memory.
class ReplayRunTest : public reef::test::BootedGame {
 protected:
  ReplayRunTest() : BootedGame({.savedPrefs = false, .appSettings = true}) {}
  explicit ReplayRunTest(reef::test::BootOptions options) : BootedGame(std::move(options)) {}
  // A run steered in a slow weave until the fish crashes (or a minute passes); its recording.
  reef::Replay PlayRun(double dt) {
    StartRun();
    int frame = 0;
    for (; State() != reef::eGameState::GameOver && frame < static_cast<int>(60 / dt); ++frame) {
      if (auto* steer = Fish() ? Fish()->GetComponent<reef::MyManualTranslate2D>() : nullptr)
        steer->Translate({0, static_cast<float>(900 * dt * std::sin(frame * dt * 1.7))});
      driver->Step(dt);
    }
    EXPECT_EQ(State(), reef::eGameState::GameOver) << "the weave should end in a crash";
    reef::Replay r = Game().Runs().Recording();
    BackToMenu(dt);
    return r;
  }
  void BackToMenu(double dt) {
    GameSeconds(2.2f, dt);  // the course clears two seconds after the crash
    if (State() != reef::eGameState::Prepare) Game().SetGameState(reef::eGameState::Prepare);
    GameSeconds(0.6f, dt);
  }
  std::optional<reef::ReplayVerdict> PlayBack(reef::Replay r, double dt) {
    std::optional<reef::ReplayVerdict> verdict;
    EXPECT_TRUE(Game().Runs().Arm(std::move(r), [this] { StartRun(); }, [&](const reef::ReplayVerdict& v) { verdict = v; }));
    for (int i = 0; i < static_cast<int>(90 / dt) && !verdict; ++i) driver->Step(dt);
    BackToMenu(dt);
    return verdict;
  }
};

TEST_F(ReplayRunTest, ARunRecordedAtAnyFrameRateIsReproducedByItsOwnRecording) {
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    const double dt = 1 / fps;
    const reef::Replay recorded = PlayRun(dt);
    ASSERT_FALSE(recorded.frames.empty());
    EXPECT_FALSE(recorded.result.hit.empty());
    const int points = reef::FrameWork::gPlayer->Point();
    const int last = reef::FrameWork::gPlayer->LastScore();

    const auto verdict = PlayBack(recorded, dt);
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->matches) << verdict->frame << ": " << verdict->difference;
    EXPECT_EQ(verdict->frame, recorded.frames.size() - 1);
    EXPECT_EQ(verdict->result, recorded.result);
    // Watching it credited nothing and scored nothing.
    EXPECT_EQ(reef::FrameWork::gPlayer->Point(), points);
    EXPECT_EQ(reef::FrameWork::gPlayer->LastScore(), last);
    EXPECT_EQ(Game().Runs().Recording().seed, recorded.seed);
  }
}

TEST_F(ReplayRunTest, EveryRunHasItsOwnSeedAndAChangedInputShowsWhereItDiffers) {
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  const double dt = 1.0 / 60;
  const reef::Replay first = PlayRun(dt);
  const reef::Replay second = PlayRun(dt);
  EXPECT_NE(first.seed, second.seed);

  reef::Replay changed = second;
  for (std::size_t i = changed.frames.size() / 3; i < changed.frames.size(); ++i) changed.frames[i].steerY += 300 * 256;
  const auto verdict = PlayBack(changed, dt);
  ASSERT_TRUE(verdict);
  EXPECT_FALSE(verdict->matches);
  EXPECT_GE(verdict->frame, changed.frames.size() / 3);
  EXPECT_FALSE(verdict->difference.empty());
}

// With a saved profile the crash keeps the run, and the menu offers it.
class WatchFromMenuTest : public ReplayRunTest {
 protected:
  WatchFromMenuTest() : ReplayRunTest({.savedPrefs = true, .appSettings = true}) {}
  engine::GameObject* Menu() const { return eng->GetScene().Find("_Menu"); }
  engine::GameObject* Below(const char* path) const {
    engine::Transform* t = Menu() ? Menu()->GetTransform().Find(path) : nullptr;
    return t ? &t->GetGameObject() : nullptr;
  }
  engine::UIButton* Button(const char* path) const {
    engine::GameObject* go = Below(path);
    return go ? go->GetComponent<engine::UIButton>() : nullptr;
  }
};

TEST_F(WatchFromMenuTest, TheMenuPlaysTheKeptRunWithAReplayBadgeAndComesBack) {
  engine::Log::StartCapture();
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  engine::UIButton* watch = Button("Prepare/WatchLast");
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->GetGameObject().ActiveInHierarchy()) << "nothing kept yet";
  const reef::Replay recorded = PlayRun(1.0 / 60);
  Game().Runs().FlushKept();
  const int last = reef::FrameWork::gPlayer->LastScore();
  ASSERT_TRUE(watch->GetGameObject().ActiveSelf()) << "the kept run is offered";
  if (reef::UIMenu* menu = reef::UIMenu::Get()) menu->CloseResult();  // the run's card first
  GameSeconds(0.5f);

  watch->onClick.Raise();
  engine::GameObject* badge = Below("ReplayBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->ActiveSelf());
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Playing; }, 2 * 60));
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Prepare && !badge->ActiveSelf(); }, 90 * 60));
  EXPECT_TRUE(engine::Log::CapturedContains("Replay: matches"));
  EXPECT_EQ(reef::FrameWork::gPlayer->LastScore(), last) << "watching scores nothing";

  // Leave: the next one ends at once, without a verdict.
  GameSeconds(0.6f);
  watch->onClick.Raise();
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Playing; }, 2 * 60));
  GameSeconds(1.0f);
  Button("ReplayBadge/Leave")->onClick.Raise();
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Prepare && !badge->ActiveSelf(); }, 5 * 60));
  engine::Log::StopCapture();
}

}  // namespace
