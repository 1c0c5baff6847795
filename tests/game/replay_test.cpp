// Runs are replays: a run recorded at 30, 60 or 144 frames a second, played back in the same
// process after other runs (so nothing an earlier run left may matter), ends in the same frame
// with the same result, and a played-back run settles nothing in the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tests/support/BootedGame.h"
#include "tests/support/ScopedSetting.h"
#include "game/MyManualTranslate2D.h"
#include "game/RunReplay.h"
#include "ui/UIMenu.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/widgets/UIButton.h"

namespace {

// The game with the shipped settings and a profile in memory.
class ReplayRunTest : public reef::test::BootedGame {
 protected:
  ReplayRunTest() : BootedGame({.savedPrefs = false, .appSettings = true}) {}
  explicit ReplayRunTest(reef::test::BootOptions options) : BootedGame(std::move(options)) {}
  // The start button: pressed in the input step of the next frame, as a player presses it.
  void PressStart(double dt) {
    engine::Subscription press = eng->Hooks().poll.Connect([this] {
      if (State() == reef::eGameState::Prepare) StartRun();
    });
    driver->Step(dt);
  }
  // A run steered in a slow weave until the fish crashes (or a minute passes); its recording.
  reef::Replay PlayRun(double dt) {
    PressStart(dt);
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

// What a frame of a run leaves behind: where every volume of the course on show is (the
// animated ones included), the fish's place and size, and the points.
std::vector<float> CourseAt(const reef::GameSystem& game, engine::GameObject* fish) {
  std::vector<float> out;
  std::vector<reef::Area*> areas = game.ActiveAreaList();
  if (game.StartArea()) areas.push_back(game.StartArea());
  for (reef::Area* area : areas) {
    if (!area->GetGameObject().ActiveInHierarchy()) continue;
    for (engine::Collider* c : area->GetGameObject().GetComponentsInChildren<engine::Collider>()) {
      const engine::Vector3 p = c->GetTransform().Position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
  }
  if (fish && fish->ActiveInHierarchy()) {
    const engine::Vector3 p = fish->GetTransform().Position(), s = fish->GetTransform().LocalScale();
    out.insert(out.end(), {p.x, p.y, p.z, s.y, s.z});
  }
  out.push_back(static_cast<float>(int{game.Point}));
  return out;
}

// A run with a revive whose course the test rules, frame by frame of the run, the same way live
// and played back: the fish is held out of harm above the course for 21 s, put onto an obstacle,
// revived as the panel revives (2.5 s after the crash), held up again and put onto an obstacle.
class ScriptedRunTest : public ReplayRunTest {
 protected:
  static constexpr double kHoldSeconds = 21.2;
  struct Script {
    double dt;          // the driver's step (the played-back run's steps are the recording's)
    bool live;
    std::map<std::int64_t, std::vector<float>> course;  // by frame of the run
    std::optional<reef::ReplayVerdict> verdict;
  };
  // Between frames: k is the frame of the run that has just run.
  void Rule(Script& s, std::int64_t k) {
    s.course[k] = CourseAt(Game(), Fish());
    const reef::Replay& r = Game().Runs().Recording();
    const double played = Game().PlayTime();
    if (State() == reef::eGameState::Playing && Fish() && Fish()->ActiveInHierarchy()) {
      const bool revived = !r.revives.empty();
      if (played < kHoldSeconds + (revived ? 3 : 0)) {
        FishOutOfHarm();
      } else if (engine::Collider* obstacle = ObstacleOnCourse()) {
        Fish()->GetTransform().SetPosition(obstacle->GetTransform().Position());
      }
    }
    if (s.live && State() == reef::eGameState::GameOver && r.revives.empty() && !reviveAsked_ &&
        engine::Time::GameTimeD() - crashAt_ >= 2.5) {
      reviveAsked_ = true;
      Game().ContinueRun();
    }
  }
  engine::Collider* ObstacleOnCourse() const {
    const int obstacleLayer = eng->Physics().Layers().IndexOf("Obstacle");
    for (reef::Area* area : Game().ActiveAreaList()) {
      if (!area->GetGameObject().ActiveInHierarchy()) continue;
      for (engine::Collider* c : area->GetGameObject().GetComponentsInChildren<engine::Collider>())
        if (c->GetGameObject().Layer() == obstacleLayer) return c;
    }
    return nullptr;
  }
  // The run as the crash kept it.
  reef::Replay Live(Script& s) {
    PressStart(s.dt);
    std::int64_t k = 0;
    for (int i = 0; i < static_cast<int>(80 / s.dt); ++i) {
      const reef::eGameState before = State();
      driver->Step(s.dt);
      if (before == reef::eGameState::Playing && State() == reef::eGameState::GameOver) crashAt_ = engine::Time::GameTimeD();
      k = static_cast<std::int64_t>(Game().Runs().Recording().frames.size()) - 1;
      Rule(s, k);
      if (reviveAsked_ && State() == reef::eGameState::GameOver && !Game().Runs().Recording().revives.empty()) break;
    }
    reef::Replay kept = Game().Runs().Recording();
    BackToMenu(s.dt);
    return kept;
  }
  void PlayBack(Script& s, reef::Replay r) {
    // Its own steps from the start: as many frames as it has, a start-up and the crash shown.
    const std::size_t frames = r.frames.size() + static_cast<std::size_t>(5 / s.dt);
    ASSERT_TRUE(Game().Runs().Arm(std::move(r), [this] { StartRun(); }, [&](const reef::ReplayVerdict& v) { s.verdict = v; }));
    for (std::size_t i = 0; i < frames && !s.verdict; ++i) {
      driver->Step(s.dt);
      if (Game().Runs().LastRunWasPlayback())
        Rule(s, static_cast<std::int64_t>(Game().Runs().Recording().frames.size()) - 1);
    }
    BackToMenu(s.dt);
  }
  double crashAt_ = 0;
  bool reviveAsked_ = false;
};

TEST_F(ScriptedRunTest, APlaybackIsTheSameRunFrameByFrameWhateverTheFrameRateItIsPlayedAt) {
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  // Recorded at 30 frames a second, played back by a game stepping at 144 (and the other way):
  // the start frame and the revive frame step as recorded, and act at the same point of a frame.
  for (auto [liveDt, playDt] : {std::pair{1.0 / 30, 1.0 / 144}, std::pair{1.0 / 144, 1.0 / 30}}) {
    SCOPED_TRACE(1 / liveDt);
    crashAt_ = 0;
    reviveAsked_ = false;
    Script live{liveDt, true, {}, {}};
    const reef::Replay recorded = Live(live);
    ASSERT_EQ(recorded.revives.size(), 1u) << "the script revives once";
    ASSERT_GT(recorded.result.seconds, 21u);

    Script played{playDt, false, {}, {}};
    PlayBack(played, recorded);
    ASSERT_TRUE(played.verdict);
    EXPECT_TRUE(played.verdict->matches) << played.verdict->frame << ": " << played.verdict->difference;
    std::int64_t differs = -1;
    for (const auto& [k, course] : live.course)
      if (k < static_cast<std::int64_t>(recorded.frames.size()) && played.course[k] != course) {
        differs = k;
        break;
      }
    EXPECT_EQ(differs, -1) << "the course first differs in frame " << differs << " of " << recorded.frames.size()
                           << " (revive at " << recorded.revives.front() << ")";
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
  // No interstitial after the recorded run: Escape is the watched run's to take.
  reef::test::ScopedSetting noAds("ads.provider", "none");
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
  driver->Step();
  EXPECT_TRUE(badge->ActiveSelf());
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Playing; }, 2 * 60));
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Prepare && !badge->ActiveSelf(); }, 90 * 60));
  EXPECT_TRUE(engine::Log::CapturedContains("Replay: matches"));
  EXPECT_EQ(reef::FrameWork::gPlayer->LastScore(), last) << "watching scores nothing";

  // Leave, in the run or while its crash is shown: back in the menu at once (no two seconds of
  // crash), the course put away, no verdict and nothing credited.
  struct Leave {
    const char* name;
    bool key;           // Escape, else the badge's close button
    bool afterCrash;    // while the crash is shown
  };
  for (const Leave& leave : {Leave{"the close button in the run", false, false}, Leave{"Escape in the run", true, false},
                             Leave{"Escape after the crash", true, true}}) {
    SCOPED_TRACE(leave.name);
    GameSeconds(0.6f);
    const int points = reef::FrameWork::gPlayer->Point();
    watch->onClick.Raise();
    ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::Playing; }, 2 * 60));
    if (leave.afterCrash) {
      ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::GameOver; }, 60 * 60));
      driver->Step();
    } else {
      GameSeconds(0.15f);  // in the slide-in: the recorded weave crashes a little later
      ASSERT_EQ(State(), reef::eGameState::Playing);
    }
    if (leave.key) Key(SDLK_ESCAPE);
    else Button("ReplayBadge/Leave")->onClick.Raise();
    EXPECT_EQ(State(), reef::eGameState::Prepare);
    driver->Step();
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_FALSE(Game().StartArea()->GetGameObject().ActiveSelf()) << "the course is put away";
    for (reef::Area* area : Game().AreaList()) EXPECT_FALSE(area->GetGameObject().ActiveSelf());
    GameSeconds(1.0f);
    EXPECT_EQ(reef::FrameWork::gPlayer->LastScore(), last);
    EXPECT_EQ(reef::FrameWork::gPlayer->Point(), points);
    EXPECT_FALSE(Shown("_Revive"));
  }
  EXPECT_EQ(Lines(engine::LogLevel::Info, "Replay: ").size(), 2u) << "a verdict for each run watched to its crash, none for a run left";
  engine::Log::StopCapture();
}

// A player's first run waits three seconds under the tutorial finger; watching it waits them too
// (the run is the same) but shows no finger over the replay's badge.
TEST_F(WatchFromMenuTest, AWatchedFirstRunShowsNoTutorialFinger) {
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  engine::GameObject* finger = Below("Finger");
  ASSERT_NE(finger, nullptr);
  Game().SetTutorial(false);
  PressStart(1.0 / 60);
  ASSERT_TRUE(StepUntil([&] { return finger->ActiveSelf(); }, 2 * 60)) << "a first run shows the finger";
  ASSERT_TRUE(StepUntil([&] { return State() == reef::eGameState::GameOver; }, 90 * 60));
  const reef::Replay recorded = Game().Runs().Recording();
  ASSERT_NE(recorded.flags & reef::Replay::kFlagTutorial, 0u) << "recorded as a first run";
  BackToMenu(1.0 / 60);

  std::optional<reef::ReplayVerdict> verdict;
  bool fingerSeen = false;
  ASSERT_TRUE(Game().Runs().Arm(recorded, [this] { StartRun(); }, [&](const reef::ReplayVerdict& v) { verdict = v; }));
  for (int i = 0; i < 90 * 60 && !verdict; ++i) {
    driver->Step(1.0 / 60);
    fingerSeen = fingerSeen || finger->ActiveInHierarchy();
  }
  ASSERT_TRUE(verdict.has_value());
  EXPECT_TRUE(verdict->matches) << verdict->difference;
  EXPECT_FALSE(fingerSeen);
}

// --replay FILE arms the game's playback itself: the badge and its way out are there as for Watch.
TEST_F(WatchFromMenuTest, APlaybackArmedFromOutsideTheMenuShowsTheBadge) {
  BootToMenu();
  ASSERT_FALSE(HasFatalFailure());
  const reef::Replay recorded = PlayRun(1.0 / 60);
  std::optional<reef::ReplayVerdict> verdict;
  ASSERT_TRUE(Game().Runs().Arm(recorded, [] { reef::UIMenu::Get()->OnStart(); },
                                [&](const reef::ReplayVerdict& v) { verdict = v; }));
  driver->Step();
  engine::GameObject* badge = Below("ReplayBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->ActiveInHierarchy());
  ASSERT_TRUE(StepUntil([&] { return verdict.has_value(); }, 90 * 60));
  EXPECT_TRUE(verdict->matches) << verdict->difference;
  driver->Step();
  EXPECT_FALSE(badge->ActiveSelf());
}

}  // namespace
