// The revive panel through the UI system's queue, with a game whose state tasks do nothing (the
// test sets the run's time and revives) and the scripted advertisement provider: the offer rule,
// the five-second ring, skip and revive as a player clicks them, and where each ending leads.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/services/TestAdService.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "game/GameSystem.h"
#include "online/GMAdsHelper.h"
#include "online/VideoAdsHelper.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/StubGame.h"
#include "tests/ui/ui_system_fixture.h"
#include "framework/UICommand.h"
#include "ui/UIRevive.h"

namespace {

using reef::eGameState;
using reef::eUICmd;
using reef::UICommand;

class ReviveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider = std::make_unique<reef::test::ScopedSetting>("ads.provider", "test");
    scene.Boot();
    game = scene.systems->AddComponent<reef::test::StubGame>();
    game->Init();
    reef::FrameWork::gGame = game;
    engine::GameObject* ads = scene.engine.GetScene().CreateObject("Ads");
    video = ads->AddComponent<reef::VideoAdsHelper>();
    interstitials = ads->AddComponent<reef::GMAdsHelper>();
    scene.Frames(2);
    VideoAds().SetVideoReady(true);
    revive = scene.ui->GetComponent<reef::UIRevive>("_Revive");
    ASSERT_NE(revive, nullptr);
  }
  void TearDown() override {
    reef::FrameWork::gGame = nullptr;
  }
  engine::TestAdService& VideoAds() { return dynamic_cast<engine::TestAdService&>(video->Ads()); }
  engine::TestAdService& Interstitials() { return dynamic_cast<engine::TestAdService&>(interstitials->Ads()); }

  // A run that ended after `seconds` with `revives` left; the panel shown as GameOver shows it.
  void Crash(float seconds, int revives) {
    game->SetPlayTime(seconds);
    game->reviveCount = revives;
    game->SetGameState(eGameState::GameOver);
    scene.ui->Command(UICommand("_Revive", eUICmd::Show, 0.2f, 0));
  }
  void Seconds(float s) { scene.Frames(static_cast<int>(s * 60 + 0.5f)); }
  bool Offering() const { return revive->button->ActiveInHierarchy(); }
  bool PanelShown() const { return revive->GetGameObject().ActiveInHierarchy(); }
  void Click(engine::UIButton* button) { scene.Click(*button); }
  void Key(SDL_Keycode key) { scene.Key(key); }

  uitest::UISystemScene scene;
  reef::test::StubGame* game = nullptr;
  reef::VideoAdsHelper* video = nullptr;
  reef::GMAdsHelper* interstitials = nullptr;
  reef::UIRevive* revive = nullptr;
  std::unique_ptr<reef::test::ScopedSetting> provider;  // the test network for the two helpers
};

TEST_F(ReviveTest, TheOfferNeedsALongRunARevivesLeftAndAReadyVideo) {
  struct Case {
    const char* name;
    float seconds;
    int revives;
    bool ready;
    bool offer;
  };
  const Case cases[] = {
      {"21 s, a revive, a video", 21.4f, 1, true, true},
      {"exactly 20 s", 20.9f, 1, true, false},
      {"revived once already", 40, 0, true, false},
      {"no video ready", 40, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoAds().SetVideoReady(c.ready);
    Crash(c.seconds, c.revives);
    Seconds(1.25f);  // the 0.2 s fade-in, then a second of game clock
    EXPECT_EQ(Offering(), c.offer);
    // Without an offer the panel closes by itself and the game goes back to the menu.
    if (c.offer) {
      EXPECT_EQ(revive->_lbTime->Text(), "21");
      Click(revive->btnSkip);
    }
    Seconds(0.4f);
    EXPECT_EQ(game->GetGameState(), eGameState::Prepare);
    Seconds(1.2f);
    EXPECT_FALSE(PanelShown());
  }
}

TEST_F(ReviveTest, TheRingFillsOverFiveSecondsOfGameClockThenTheRunEnds) {
  Crash(30, 1);
  Seconds(1.25f);
  ASSERT_TRUE(Offering());
  Seconds(2.5f);
  EXPECT_NEAR(revive->_spTime->FillAmount(), 0.5f, 0.02f);
  // The game clock standing still stops the ring (a paused game gets no free seconds).
  engine::Time::SetTimeScale(0);
  Seconds(3);
  EXPECT_NEAR(revive->_spTime->FillAmount(), 0.5f, 0.02f);
  engine::Time::SetTimeScale(1);
  const int shownBefore = Interstitials().InterstitialShows();
  Seconds(2.6f);
  EXPECT_FLOAT_EQ(revive->_spTime->FillAmount(), 1);
  EXPECT_FALSE(Offering());
  Seconds(0.4f);
  EXPECT_EQ(game->GetGameState(), eGameState::Prepare);
  EXPECT_EQ(Interstitials().InterstitialShows(), shownBefore + 1);
  EXPECT_FALSE(revive->isRevive);
}

TEST_F(ReviveTest, TheBackdropDimsTheCrashAndFadesAwayAfterwards) {
  Crash(30, 1);
  Seconds(1.25f);
  const float dim = revive->_back->Alpha();
  EXPECT_GT(dim, 0.3f);
  EXPECT_LT(dim, 0.95f) << "the crash stays visible behind the offer";
  Click(revive->btnSkip);
  Seconds(0.6f);
  EXPECT_LT(revive->_back->Alpha(), dim);
  Seconds(1.0f);
  ASSERT_FALSE(PanelShown());
  Crash(30, 1);  // the next crash dims just as much
  Seconds(1.25f);
  EXPECT_NEAR(revive->_back->Alpha(), dim, 0.01f);
}

TEST_F(ReviveTest, SkippingByClickEndsTheRunWithAnInterstitial) {
  Crash(30, 1);
  Seconds(1.25f);
  ASSERT_TRUE(Offering());
  Click(revive->btnSkip);
  EXPECT_FALSE(Offering()) << "the offer goes as the panel closes";
  Seconds(0.2f);
  EXPECT_EQ(game->GetGameState(), eGameState::GameOver) << "the closing step waits 0.3 s";
  Seconds(0.2f);
  EXPECT_EQ(game->GetGameState(), eGameState::Prepare);
  EXPECT_TRUE(PanelShown()) << "the state changes while the panel still fades out";
  Seconds(1.0f);
  EXPECT_FALSE(PanelShown());
}

TEST_F(ReviveTest, AWatchedVideoContinuesTheRunWithoutAnInterstitial) {
  Crash(30, 1);
  Seconds(1.25f);
  ASSERT_TRUE(Offering());
  Click(revive->btnRevive);
  EXPECT_EQ(VideoAds().VideoShows(), 1);
  const float fill = revive->_spTime->FillAmount();
  Seconds(1);
  EXPECT_FLOAT_EQ(revive->_spTime->FillAmount(), fill) << "the ring stands still while the video plays";
  EXPECT_TRUE(Offering());
  // The video's result handler sets the outcome and closes the panel.
  revive->isRevive = true;
  scene.ui->Command(UICommand("_Revive", eUICmd::Hide, 0.2f, 0));
  const int shownBefore = Interstitials().InterstitialShows();
  Seconds(0.5f);
  EXPECT_EQ(game->GetGameState(), eGameState::Playing);
  EXPECT_TRUE(game->lastRevive);
  EXPECT_EQ(Interstitials().InterstitialShows(), shownBefore);
}

TEST_F(ReviveTest, RRevivesAndEscapeSkipsWhileTheOfferStands) {
  Key(SDLK_ESCAPE);  // nothing offered: the keys do nothing
  Crash(30, 1);
  Seconds(1.25f);
  ASSERT_TRUE(Offering());
  Key(SDLK_r);
  EXPECT_EQ(VideoAds().VideoShows(), 1);
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(Offering());
  Seconds(0.4f);
  EXPECT_EQ(game->GetGameState(), eGameState::Prepare);
}

}  // namespace
