// Whole game: the real first scene with the real course and fish, played frame by frame through
// the menu's Prepare, runs, pickups, crashes, revives and the desktop pause.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

#include "tests/support/BootedGame.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/CameraController.h"
#include "game/CameraMng.h"
#include "game/CrashMoment.h"
#include "game/Fish.h"
#include "framework/gmUtility.h"
#include "game/PauseOverlay.h"
#include "game/PointItem.h"
#include "game/ScrollingUVs.h"
#include "tests/support/ScopedSetting.h"
#include "engine/services/TestAdService.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "online/VideoAdsHelper.h"
#include "framework/UICommand.h"
#include "ui/UIMenu.h"
#include "ui/UIRevive.h"
#include "ui/UISystem.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/RenderSettings.h"
#include <cmath>

namespace {

using engine::Vector3;
using reef::eGameState;

// The game with the shipped settings and a profile in memory.
class WholeGame : public reef::test::BootedGame {
 protected:
  WholeGame() : BootedGame({.savedPrefs = false, .appSettings = true}) {}
};

constexpr int kObstacleLayer = 3;
// Each wait of the game clock may end a frame late (the clock sums frame times in floats).
constexpr float kWaitSlack = 3.5f / 60;
// Long stretches of play run at 30 frames per second.
constexpr double kLongStep = 1.0 / 30;

// An obstacle volume right where the fish is: the next physics step is a crash into it.
engine::GameObject* ObstacleAtFish(engine::Engine& eng, engine::GameObject* fish, const std::string& name) {
  // The sphere is centred on the fish's position at the time of the call, so the helper also works
  // after the fish has been moved aside. The object stays in the scene until the caller destroys
  // it or the test ends.
  auto* o = eng.GetScene().CreateObject(name);
  o->SetLayer(kObstacleLayer);
  o->GetTransform().SetPosition(fish->GetTransform().Position());
  o->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  return o;
}

TEST_F(WholeGame, BootsToTheMenuWithTheCourseTheFishAndTheLobbyCamera) {
  BootToMenu();
  reef::GameSystem* game = &Game();
  ASSERT_NE(game->Ground(), nullptr);
  ASSERT_NE(game->StartArea(), nullptr);
  EXPECT_EQ(game->AreaList().size(), 20u);
  for (reef::Area* a : game->AreaList()) EXPECT_FALSE(a->GetGameObject().ActiveSelf());
  EXPECT_FALSE(game->StartArea()->GetGameObject().ActiveSelf());
  ASSERT_NE(game->GroundScroll(), nullptr);
  EXPECT_EQ(game->GroundScroll()->scrollSpeed, 1) << "the background moves in the menu";
  EXPECT_EQ(engine::RenderSettings::FogColor(), game->FogColors().front());
  EXPECT_GT(game->Speed(), 1.0f);

  EXPECT_TRUE(Fish()->ActiveSelf());
  EXPECT_EQ(Fish()->Tag(), "Player");
  EXPECT_EQ(Fish()->GetTransform().Position(), (Vector3{0, -0.2f, 0}));

  reef::CameraMng* cams = reef::CameraMng::I();
  ASSERT_NE(cams, nullptr);
  EXPECT_TRUE(cams->CameraLobby->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(cams->CameraGame->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(cams->CameraStore->GetGameObject().ActiveInHierarchy());
  EXPECT_NEAR(cams->CameraStore->GetTransform().Forward().z, 0.996f, 0.01f) << "looks at the fish view";
  ASSERT_NE(reef::CameraController::I()->Blur(), nullptr);
  EXPECT_FALSE(reef::CameraController::I()->Blur()->Enabled());
  EXPECT_EQ(reef::CameraController::I()->Player(), &Fish()->GetTransform()) << "the game camera follows the fish";

  for (const std::string& e : Lines(engine::LogLevel::Error)) {
    EXPECT_EQ(e.find("LoadGround"), std::string::npos) << e;
    EXPECT_EQ(e.find("PlayerSystem"), std::string::npos) << e;
    EXPECT_EQ(e.find("template"), std::string::npos) << e;
  }
}

TEST_F(WholeGame, ARunPlaysToGameOverAndBackToTheMenu) {
  BootToMenu();
  reef::GameSystem* game = &Game();
  StartRun();
  EXPECT_FALSE(Touch()->Enabled());
  Frames(1);
  EXPECT_TRUE(reef::CameraMng::I()->CameraGame->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(reef::CameraMng::I()->CameraLobby->GetGameObject().ActiveInHierarchy());
  EXPECT_NEAR(UntilClock(), 3.6f, kWaitSlack) << "the first run ever shows the tutorial";
  EXPECT_NEAR(Fish()->GetTransform().LocalPosition().x, 0, 1e-3f) << "slid in";
  EXPECT_EQ(game->GetPlayTime(), 0);
  Frames(2);
  // The start area moves and has chosen the first course area at once.
  EXPECT_LT(game->StartArea()->GetTransform().Position().x, 0);
  ASSERT_EQ(game->ActiveAreaList().size(), 5u);
  EXPECT_EQ(std::count_if(game->ActiveAreaList().begin(), game->ActiveAreaList().end(),
                          [](reef::Area* a) { return a->GetGameObject().ActiveSelf(); }),
            1);

  FishOutOfHarm();
  GameSeconds(7.2f);
  const int played = game->GetPlayTime();
  EXPECT_EQ(played, 7);
  reef::UIMenu* menu = reef::UIMenu::Get();
  ASSERT_NE(menu, nullptr);
  menu->ShowTest(0);  // a near-miss word is up as the fish crashes
  ObstacleAtFish(*eng, Fish(), "Jellyfish");
  Frames(1);
  EXPECT_EQ(State(), eGameState::GameOver);
  EXPECT_TRUE(Fish()->ActiveSelf()) << "the hit-stop holds the fish in sight";
  EXPECT_FALSE(menu->_lbGood->GetGameObject().ActiveSelf()) << "the word goes at the contact";
  ASSERT_NE(menu->_spFlash, nullptr);
  EXPECT_TRUE(menu->_spFlash->GetGameObject().ActiveInHierarchy()) << "the flash";
  GameSeconds(reef::CrashMoment::kHitStop);
  Frames(1);
  EXPECT_FALSE(Fish()->ActiveSelf());
  engine::GameObject* burst = eng->GetScene().Find("Fish_DieFX");
  ASSERT_NE(burst, nullptr) << "the crash effect";
  // It bursts where the fish is, however far it has steered from its start.
  const Vector3 crashedAt = Fish()->GetTransform().Position();
  auto* particles = burst->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(particles, nullptr);
  ASSERT_GT(particles->ParticleCount(), 0);
  for (int i = 0; i < particles->ParticleCount(); ++i)
    EXPECT_LT(Vector3::Distance(particles->Particles()[i].position, crashedAt), 1.0f);
  const float frozenAt = game->StartArea()->GetTransform().Position().x;
  GameSeconds(1.5f);
  EXPECT_EQ(game->StartArea()->GetTransform().Position().x, frozenAt) << "the course is frozen";
  GameSeconds(1.0f);
  EXPECT_FALSE(game->StartArea()->GetGameObject().ActiveSelf()) << "and cleared";
  for (reef::Area* a : game->ActiveAreaList()) EXPECT_FALSE(a->GetGameObject().ActiveSelf());

  // The revive panel goes back to the menu (no revive).
  game->SetGameState(eGameState::Prepare);
  GameSeconds(0.6f);
  EXPECT_EQ(Player().LastScore(), played);
  EXPECT_TRUE(Fish()->ActiveSelf());
  EXPECT_EQ(Fish()->GetTransform().Position(), (Vector3{0, -0.2f, 0}));
  EXPECT_EQ(game->reviveCount, 1);
  EXPECT_EQ(game->Point, 0);
  EXPECT_TRUE(game->ActiveAreaList().empty());
  EXPECT_TRUE(reef::CameraMng::I()->CameraLobby->GetGameObject().ActiveInHierarchy());

  StartRun();
  EXPECT_NEAR(UntilClock(), 0.6f, kWaitSlack) << "later runs skip the tutorial";
}

TEST_F(WholeGame, PickupsGrowTheFishAndCountPointsAndExperience) {
  BootToMenu();
  reef::GameSystem* game = &Game();
  StartRun();
  UntilClock();
  // Twelve pickups, each of a scallop on the course; the value follows the size.
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15, 18};
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i + 1);
    reef::PointItem* scallop = ScallopOnCourse();
    ASSERT_NE(scallop, nullptr);
    Fish()->GetTransform().SetPosition(scallop->GetTransform().Position());
    Frames(1);
    EXPECT_FALSE(scallop->GetGameObject().ActiveSelf());
    EXPECT_EQ(game->Point, expected[i]);
    FishOutOfHarm();
    Frames(1);
    if (i == 3) {
      // 4 pickups: 12.5 s of play later the run's experience is 12 + 4.
      GameSeconds(12.5f - game->PlayTime());
      EXPECT_FLOAT_EQ(game->Exp, 16);
    }
  }
  EXPECT_NEAR(Fish()->GetTransform().LocalScale().y, 3.0f, 1e-4f);
  EXPECT_EQ(State(), eGameState::Playing) << "pickups never end the run";
}

TEST_F(WholeGame, ThePoolGrowsWithPlayTimeAndKeepsGrowingAfterARevive) {
  BootToMenu();
  reef::GameSystem* game = &Game();
  StartRun();
  UntilClock();
  FishOutOfHarm();
  Frames(1);
  EXPECT_EQ(game->ActiveAreaList().size(), 5u);
  GameSeconds(29.5f - game->PlayTime(), kLongStep);
  EXPECT_EQ(game->ActiveAreaList().size(), 5u);
  GameSeconds(45 - game->PlayTime(), kLongStep);
  EXPECT_EQ(game->ActiveAreaList().size(), 10u);
  // A crash at 45 s and a revive: the clock and the pool go on. The revive panel offers the
  // revive (a scripted video is ready); the player takes it and the video's result closes the
  // panel with the revive earned.
  std::optional<reef::test::ScopedSetting> provider(std::in_place, "ads.provider", "test");
  auto* video = eng->GetScene().CreateObject("Video")->AddComponent<reef::VideoAdsHelper>();
  dynamic_cast<engine::TestAdService&>(video->Ads()).SetVideoReady(true);
  auto* rock = ObstacleAtFish(*eng, Fish(), "Rock");
  Frames(1);
  ASSERT_EQ(State(), eGameState::GameOver);
  engine::Destroy(rock);
  GameSeconds(2.5f);
  auto* revive = reef::FrameWork::gUI->GetComponent<reef::UIRevive>("_Revive");
  ASSERT_TRUE(revive && revive->button && revive->button->ActiveInHierarchy()) << "no revive offer";
  revive->btnRevive->onClick.Raise();
  revive->isRevive = true;
  reef::FrameWork::gUI->Command(reef::UICommand("_Revive", reef::eUICmd::Hide, 0.2f, 0));
  provider.reset();
  ASSERT_TRUE(StepUntil([&] { return State() == eGameState::Playing; }, 2 * 60)) << "the panel resumes the run";
  UntilClock();
  FishOutOfHarm();
  EXPECT_NEAR(game->PlayTime(), 45, 0.1f);
  EXPECT_EQ(game->reviveCount, 0);
  GameSeconds(59.5f - game->PlayTime(), kLongStep);
  EXPECT_EQ(game->ActiveAreaList().size(), 10u);
  GameSeconds(65 - game->PlayTime(), kLongStep);
  EXPECT_EQ(game->ActiveAreaList().size(), 15u);
  GameSeconds(95 - game->PlayTime(), kLongStep);
  EXPECT_EQ(game->ActiveAreaList().size(), 20u);
  // Never more than three course areas on the course at once.
  EXPECT_LE(std::count_if(game->ActiveAreaList().begin(), game->ActiveAreaList().end(),
                          [](reef::Area* a) { return a->GetGameObject().ActiveSelf(); }),
            3);
}

TEST_F(WholeGame, ObstaclesPassingTheRealFishAreNearMissesOfTheirClosestSensor) {
  BootToMenu();
  StartRun();
  UntilClock();
  FishOutOfHarm();
  auto* fish = Fish()->GetComponent<reef::Fish>();
  ASSERT_NE(fish, nullptr);
  struct Case {
    float offset;  // sideways from the fish's line
    reef::FishColTest::eColType kind;
  };
  const Case cases[] = {{1.2f, reef::FishColTest::eColType::Good},
                        {0.9f, reef::FishColTest::eColType::Excellent},
                        {0.55f, reef::FishColTest::eColType::Great}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const Vector3 at = Fish()->GetTransform().Position();
    auto* o = eng->GetScene().CreateObject("Eel");
    o->SetLayer(kObstacleLayer);
    o->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    bool shown = false;
    for (int f = 0; f < 80 && !shown; ++f) {
      o->GetTransform().SetPosition({at.x + 3 - 0.1f * static_cast<float>(f), at.y, at.z + c.offset});
      driver->Step();
      shown = fish->showTest;
    }
    ASSERT_EQ(State(), eGameState::Playing) << "a near miss, not a crash";
    ASSERT_TRUE(shown);
    EXPECT_EQ(fish->ShownColType(), c.kind);
    engine::Destroy(o);
    GameSeconds(0.7f);
  }
}

TEST_F(WholeGame, ACrashCountsForTheChallengeOfItsObstaclesName) {
  BootToMenu();
  struct Case {
    const char* obstacle;
    int added;
  };
  const Case cases[] = {{"AiShark_A", 1}, {"AiShark_B", 0}, {"Jellyfish", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obstacle);
    Player().challengeType = static_cast<int>(reef::eChallengeType::HitSharkA);
    StartRun();
    UntilClock();
    Player().challengeCurValue = 0;
    auto* o = ObstacleAtFish(*eng, Fish(), c.obstacle);
    Frames(1);
    ASSERT_EQ(State(), eGameState::GameOver);
    EXPECT_EQ(Player().challengeCurValue, c.added);
    engine::Destroy(o);
    GameSeconds(2.5f);
    Game().SetGameState(eGameState::Prepare);
    GameSeconds(0.6f);
  }
}

TEST_F(WholeGame, DragsAndKeysSteerTheFishOnlyOnceTheClockRuns) {
  BootToMenu();
  StartRun();
  // A finger on the middle of the course, moved dy pixels and lifted within one frame.
  auto drag = [&](int dy) {
    Hand().Press({160, 90});
    Hand().MoveTo({160, 90 + dy});
    Hand().Release();
    driver->Step();
  };
  GameSeconds(0.4f);
  drag(-62);
  GameSeconds(0.5f);
  EXPECT_NEAR(Fish()->GetTransform().Position().y, -0.2f, 1e-4f) << "no steering while the fish slides in";
  UntilClock();
  // 62 px up at the default sensitivity: 1 unit, glided in over half a second.
  drag(-62);
  const float first = Fish()->GetTransform().Position().y + 0.2f;
  EXPECT_NEAR(first, 0.992f * (1 - std::exp(-10.0f / 60)), 0.02f);
  GameSeconds(0.6f);
  EXPECT_NEAR(Fish()->GetTransform().Position().y + 0.2f, 0.992f, 0.02f);
  // Holding the right arrow for half a second: 400 px/s to the right, so towards -z.
  const float z0 = Fish()->GetTransform().Position().z;
  Hand().KeyDown(SDLK_RIGHT);
  GameSeconds(0.5f);
  Hand().KeyUp(SDLK_RIGHT);
  GameSeconds(0.6f);
  EXPECT_NEAR(Fish()->GetTransform().Position().z - z0, -400 * 0.5f * 0.016f, 0.1f);
}

TEST_F(WholeGame, EscapeOrLosingFocusPausesARunAndOnlyResumeGoesOn) {
  BootToMenu();
  auto* overlay = eng->GetScene().FindObjectOfType<reef::PauseOverlay>();
  ASSERT_NE(overlay, nullptr);
  reef::UIMenu* menu = reef::UIMenu::Get();
  auto press = [&](SDL_Keycode k) { Hand().Key(k); };
  auto click = [&](engine::GameObject* target, int dx = 0) {
    ASSERT_NE(target, nullptr);
    Frames(1);  // laid out
    if (dx == 0) return Click(*target->GetComponent<engine::UIWidget>());
    const SDL_Point p = PixelOf(*target->GetComponent<engine::UIWidget>());
    Hand().Click({p.x + dx, p.y});
    Frames(1);
  };
  auto button = [&](const char* name) {
    engine::Transform* t = reef::gmUtility::GetComponentInChildren<engine::Transform>(&menu->GetGameObject(), name, true);
    return t ? &t->GetGameObject() : nullptr;
  };
  press(SDLK_ESCAPE);
  EXPECT_FALSE(overlay->Shown()) << "nothing to pause in the menu";
  StartRun();
  UntilClock();
  FishOutOfHarm();
  GameSeconds(2);
  press(SDLK_ESCAPE);
  EXPECT_TRUE(overlay->Shown());
  EXPECT_TRUE(menu->PauseShown()) << "the pause card over the dimmed run";
  EXPECT_EQ(Game().GetTimeScale(), 0);
  const float t = Game().PlayTime();
  Frames(30);
  EXPECT_EQ(Game().PlayTime(), t);
  EXPECT_EQ(State(), eGameState::Playing);
  // Other keys (fullscreen among them) and clicks beside the buttons leave the run paused.
  for (SDL_Keycode k : {SDLK_F11, SDLK_a, SDLK_LEFT}) {
    press(k);
    Frames(1);
    EXPECT_TRUE(overlay->Shown()) << SDL_GetKeyName(k);
  }
  click(button("Resume"), 400);
  EXPECT_TRUE(overlay->Shown()) << "a click beside Resume";
  EXPECT_EQ(Game().PlayTime(), t);
  press(SDLK_SPACE);
  EXPECT_FALSE(overlay->Shown());
  EXPECT_FALSE(menu->PauseShown());
  EXPECT_EQ(Game().GetTimeScale(), 1);
  GameSeconds(1);
  EXPECT_NEAR(Game().PlayTime(), t + 1, 0.05f);

  // The settings from the pause card: Escape closes them, and only then resumes.
  press(SDLK_ESCAPE);
  Frames(1);
  click(button("Settings"));
  Frames(20);
  ASSERT_TRUE(reef::FrameWork::gUI->Find("_Setting")->ActiveInHierarchy());
  press(SDLK_ESCAPE);
  Frames(20);
  EXPECT_FALSE(reef::FrameWork::gUI->Find("_Setting")->ActiveInHierarchy());
  EXPECT_TRUE(overlay->Shown()) << "closing the settings does not resume";
  press(SDLK_RETURN);
  EXPECT_FALSE(overlay->Shown());

  eng->SetPaused(true);  // the window lost focus
  EXPECT_TRUE(overlay->Shown());
  eng->SetPaused(false);
  Frames(2);
  EXPECT_TRUE(overlay->Shown()) << "stays paused until the player is back";
  click(button("Resume"));
  EXPECT_FALSE(overlay->Shown());
  EXPECT_EQ(engine::Time::TimeScale(), 1);

  // Quit to menu ends the run as it stands: the menu, the course put away, the run's result.
  Game().Point = 4;
  press(SDLK_ESCAPE);
  Frames(1);
  click(button("Quit"));
  EXPECT_EQ(State(), eGameState::Prepare);
  EXPECT_FALSE(overlay->Shown());
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_FALSE(Game().StartArea()->GetGameObject().ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return menu->ResultCard()->Shown(); }, 5));
  EXPECT_EQ(menu->ResultCard()->LastRun().points, 4);
}

}  // namespace
