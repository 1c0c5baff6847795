// Runs are replays: a run recorded at 30, 60 or 144 frames a second, played back in the same
// process after other runs (so nothing an earlier run left may matter), ends in the same frame
// with the same result, and a played-back run settles nothing in the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "WholeGame.h"
#include "game/MyManualTranslate2D.h"
#include "game/RunReplay.h"

namespace {

class ReplayRunTest : public gametest::WholeGame {
 protected:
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
    reef::Replay r = Game()->Runs().Recording();
    BackToMenu(dt);
    return r;
  }
  void BackToMenu(double dt) {
    Seconds(2.2f, dt);  // the course clears two seconds after the crash
    if (State() != reef::eGameState::Prepare) Game()->SetGameState(reef::eGameState::Prepare);
    Seconds(0.6f, dt);
  }
  std::optional<reef::ReplayVerdict> PlayBack(reef::Replay r, double dt) {
    std::optional<reef::ReplayVerdict> verdict;
    EXPECT_TRUE(Game()->Runs().Arm(std::move(r), [this] { StartRun(); }, [&](const reef::ReplayVerdict& v) { verdict = v; }));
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
    EXPECT_EQ(Game()->Runs().Recording().seed, recorded.seed);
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

}  // namespace
