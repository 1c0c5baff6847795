// The result card after a run, in the whole game: what it shows once the run is credited, the
// new-best celebration, and the one-press retry (Again, Space, Enter) against putting it away.
#include <gtest/gtest.h>

#include "data/gmSoundSystem.h"
#include "engine/input/TouchInput.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "framework/gmUtility.h"
#include "tests/support/BootedGame.h"
#include "ui/UIBase.h"
#include "ui/UIMenu.h"
#include "ui/UIResultCard.h"

namespace {

using reef::eGameState;

class ResultTest : public reef::test::BootedGame {
 protected:
  ResultTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    menu = Panel<reef::UIMenu>("_Menu");
    ASSERT_NE(menu, nullptr);
    card = menu->ResultCard();
    ASSERT_NE(card, nullptr);
  }
  // Starts a run with `start`, lets the clock run until `seconds` of play, collects `points`
  // and ends the run as a crash would; returns once the menu is back (no revive: short runs).
  int PlayRun(const std::function<void()>& start, int seconds, int points) {
    start();
    EXPECT_TRUE(StepUntil([&] { return Game().GetPlayTime() >= seconds || Game().GetGameState() != eGameState::Playing; },
                          60 * (seconds + 6)));
    const int played = Game().GetPlayTime();
    runExp = static_cast<int>(float{Game().Exp});  // a second each, and any scallop on the way
    Game().Point = points;
    if (Game().GetGameState() == eGameState::Playing) Game().SetGameState(eGameState::GameOver);
    EXPECT_TRUE(StepUntil([&] { return Game().GetGameState() == eGameState::Prepare; }, 60 * 5));
    return played;
  }
  // The card is up and on top: the revive panel has faded away and the interstitial that
  // follows a run without a revive is closed.
  bool CardOnTop() {
    if (!StepUntil([&] { return card->Shown() && !Panel<reef::UIBase>("_Revive")->GetGameObject().ActiveSelf(); }, 150))
      return false;
    if (engine::GameObject* ad = eng->GetScene().Find("House Interstitial"); ad && ad->ActiveInHierarchy()) {
      auto* close = reef::gmUtility::GetComponentInChildren<engine::UIButton>(ad, "Close", true);
      if (!close) return false;
      Click(*close->GetGameObject().GetComponent<engine::UIWidget>());
      Frames(2);
    }
    return card->Shown();
  }
  std::string Text(const char* child) const {
    auto* l = reef::gmUtility::GetComponentInChildren<engine::UILabel>(&card->GetGameObject(), child, true);
    return l ? l->Text() : "<none>";
  }
  reef::UIMenu* menu = nullptr;
  reef::UIResultCard* card = nullptr;
  int runExp = 0;
};

TEST_F(ResultTest, TheCardComesOnceTheRunIsCreditedAndANewBestCelebrates) {
  EXPECT_FALSE(card->Shown()) << "no card before the first run";
  const int played = PlayRun([&] { Key(SDLK_RETURN); }, 2, 7);
  ASSERT_GE(played, 1);
  EXPECT_FALSE(menu->_transPre->ActiveSelf()) << "the title group waits for the card";
  EXPECT_FALSE(card->Shown()) << "not before the run is credited";
  ASSERT_TRUE(StepUntil([&] { return card->Shown(); }, 60));
  ASSERT_TRUE(CardOnTop());
  EXPECT_GE(Player().Point(), 7) << "credited when the card comes";
  EXPECT_EQ(Text("TimeValue"), std::to_string(played));
  EXPECT_EQ(Text("BestValue"), std::to_string(played));
  EXPECT_EQ(Text("PointsValue"), "+7");
  EXPECT_EQ(Text("ExpValue"), "+" + std::to_string(runExp));
  EXPECT_GE(runExp, played);
  EXPECT_EQ(Text("Challenge"), menu->ChallengeLine());
  EXPECT_EQ(Text("Headline"), "NEW BEST!");
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("NewBest_001"));

  // Space starts the next run at once; a shorter run is no new best and says so.
  Key(SDLK_SPACE);
  EXPECT_EQ(Game().GetGameState(), eGameState::Playing);
  EXPECT_FALSE(card->Shown());
  PlayRun([] {}, 0, 0);
  ASSERT_TRUE(CardOnTop());
  EXPECT_EQ(Text("Headline"), "RUN OVER");
  EXPECT_EQ(Text("BestValue"), std::to_string(played)) << "the best stands";
  EXPECT_FALSE(reef::FrameWork::gSound->IsPlay("NewBest_001"));
}

TEST_F(ResultTest, AgainEnterOrSpaceRetryAtOnceMenuOrEscapePutTheCardAway) {
  struct Case {
    const char* button;  // clicked on the card, or else
    SDL_Keycode key;     // pressed
    bool retries;
  };
  const Case cases[] = {{"Again", 0, true}, {nullptr, SDLK_RETURN, true}, {"Menu", 0, false}, {nullptr, SDLK_ESCAPE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button ? c.button : SDL_GetKeyName(c.key));
    if (Game().GetGameState() == eGameState::Prepare && menu->_transPre->ActiveSelf()) Key(SDLK_RETURN);
    PlayRun([] {}, 0, 0);
    ASSERT_TRUE(CardOnTop());
    if (c.button) {
      auto* b = reef::gmUtility::GetComponentInChildren<engine::UIButton>(&card->GetGameObject(), c.button, true);
      ASSERT_NE(b, nullptr);
      Click(*b->GetGameObject().GetComponent<engine::UIWidget>());
    } else {
      Key(c.key);
    }
    EXPECT_EQ(Game().GetGameState(), c.retries ? eGameState::Playing : eGameState::Prepare);
    EXPECT_FALSE(card->Shown());
    EXPECT_EQ(menu->_transPre->ActiveSelf(), !c.retries) << "the menu comes back only when the card is put away";
  }
}

}  // namespace
