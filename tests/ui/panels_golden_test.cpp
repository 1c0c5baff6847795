// Software-renderer screenshots of the menu between runs, the HUD with a near-miss label, the
// revive offer and the level-up reveal, compared with the golden images (the world cameras are
// switched off, so only the panels are in the picture). REEF_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Camera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "tests/support/BootedGame.h"
#include "tests/support/GoldenImage.h"
#include "framework/UICommand.h"
#include "ui/UILevelUp.h"
#include "ui/UIMenu.h"
#include "ui/UIRevive.h"

namespace {

using reef::eUICmd;
using reef::UICommand;

class PanelGolden : public reef::test::BootedGame {
 protected:
  PanelGolden() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    for (const auto& o : eng->GetScene().Objects())
      if (o->GetComponent<engine::Camera>()) o->SetActive(false);
    menu = Panel<reef::UIMenu>("_Menu");
    ASSERT_NE(menu, nullptr);
    // A profile with something in every counter.
    Player().SetBestScore(42);
    Player().SetLastScore(17);
    Player().SetLevel(3);
    Player().SetExp(60.0f);
    menu->UpdateScore(false);
    menu->UpdatePoint(1200, 1200);
    menu->UpdateExp();
    menu->UpdateChallenge(1, 1, 3);
    Seconds(1.0f);
  }

  void Compare(const std::string& name) {
    Frames(1);
    SDL_Surface* shot = device->ReadPixels();
    reef::test::ExpectMatchesGolden(shot, "tests/ui/golden/" + name + ".png");
    SDL_FreeSurface(shot);
  }
  reef::UIMenu* menu = nullptr;
};

TEST_F(PanelGolden, MenuBetweenRuns) {
  menu->OnPrepareState();
  menu->_rateUs->SetActive(false);
  menu->_ads->SetActive(false);
  Compare("menu");
}

TEST_F(PanelGolden, HudWithANearMiss) {
  menu->OnPlayingState();
  menu->_lbTime->SetText("37");
  menu->ShowTest(2);
  Seconds(0.3f);  // popped in, not yet fading
  Compare("hud_near_miss");
}

TEST_F(PanelGolden, ReviveOffer) {
  auto* revive = Panel<reef::UIRevive>("_Revive");
  ASSERT_NE(revive, nullptr);
  menu->OnPlayingState();  // the run's display under the dimmed crash
  menu->_lbTime->SetText("34");
  reef::FrameWork::gUI->Command(UICommand("_Revive", eUICmd::Show, 0.2f, 0));
  Seconds(0.9f);  // faded in; the offer as it stands two seconds into its count-down
  revive->button->SetActive(true);
  revive->_lbTime->SetText("34");
  revive->_spTime->SetFillAmount(0.4f);
  Compare("revive_offer");
}

TEST_F(PanelGolden, LevelUpReveal) {
  auto* levelUp = Panel<reef::UILevelUp>("_LevelUp");
  ASSERT_NE(levelUp, nullptr);
  Player().SetLevel(5);
  reef::FrameWork::gUI->Command(UICommand("_LevelUp", eUICmd::Show, 0, 0));
  Frames(1);
  levelUp->GetRandomFish();
  Seconds(0.6f);  // the flash is over, the ring still fading
  Compare("levelup_reveal");
}

}  // namespace
