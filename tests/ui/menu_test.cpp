// The main menu and HUD in the whole game: the start button and the keys as a player presses
// them, the picture of the fish in play, the notices about the profile at start-up and the run's
// HUD. What the menu panel shows on its own is tested on the light scene (menu_panel_test.cpp).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <algorithm>

#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UISprite.h"
#include "framework/gmUtility.h"
#include "engine/prefs/SecurePrefs.h"
#include "tests/engine/prefs_fixture.h"
#include "tests/support/BootedGame.h"
#include "framework/UICommand.h"
#include "ui/FishItem.h"
#include "ui/UIMenu.h"

namespace {

using reef::eChallengeType;
using reef::eGameState;

class MenuTest : public reef::test::BootedGame {
 protected:
  MenuTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    menu = Panel<reef::UIMenu>("_Menu");
    ASSERT_NE(menu, nullptr);
  }
  engine::UILabel& StartCaption() const {
    return *menu->btnStart->GetGameObject().GetComponentInChildren<engine::UILabel>();
  }
  static float ScaleX(const engine::Component& c) { return c.GetTransform().LocalScale().x; }
  reef::UIMenu* menu = nullptr;
};

TEST_F(MenuTest, ClickingStartBeginsAFreshRunAndTurnsTheMenuIntoTheHud) {
  ASSERT_TRUE(menu->_transPre->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(menu->_lbTime->Alpha(), 0) << "no time between runs";
  Click(*menu->btnStart->GetGameObject().GetComponent<engine::UIWidget>());
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Ui_Btn001"));
  EXPECT_EQ(Game().GetGameState(), eGameState::Playing);
  ASSERT_TRUE(StepUntil([&] { return !menu->_transPre->ActiveSelf(); }, 120));
  EXPECT_FLOAT_EQ(menu->_lbTime->Alpha(), 1);
  EXPECT_FALSE(menu->_rateUs->ActiveSelf());
  EXPECT_FALSE(menu->_ads->ActiveSelf());
  // The time label follows the run's whole seconds (for as long as the untouched fish survives),
  // in the very frame the clock reaches one: the picture of that frame shows it.
  StepUntil([&] { return Game().GetPlayTime() >= 1 || Game().GetGameState() != eGameState::Playing; }, 600);
  EXPECT_EQ(menu->_lbTime->Text(), std::to_string(Game().GetPlayTime()));
  StepUntil([&] { return Game().GetPlayTime() >= 2 || Game().GetGameState() != eGameState::Playing; }, 600);
  EXPECT_EQ(menu->_lbTime->Text(), std::to_string(Game().GetPlayTime()));
}

TEST_F(MenuTest, EnterOrSpacePressesStartOnlyWhileTheTitleGroupIsUp) {
  Key(SDLK_a);
  EXPECT_EQ(Game().GetGameState(), eGameState::Prepare) << "other keys do nothing";
  Key(SDLK_RETURN);
  EXPECT_EQ(Game().GetGameState(), eGameState::Playing);
  ASSERT_TRUE(StepUntil([&] { return !menu->_transPre->ActiveSelf(); }, 120));
  reef::FrameWork::gGame->SetGameState(eGameState::Prepare);
  ASSERT_TRUE(StepUntil([&] { return menu->ResultCard()->Shown(); }, 120));
  menu->CloseResult();  // the run's result card first
  ASSERT_TRUE(menu->_transPre->ActiveSelf());
  // A panel over the menu (the level-up panel here) keeps the keys from starting a run.
  reef::FrameWork::gUI->Command(reef::UICommand("_LevelUp", reef::eUICmd::Show, 0, 0));
  Frames(2);
  Key(SDLK_SPACE);
  EXPECT_EQ(Game().GetGameState(), eGameState::Prepare);
  // The panel gone, Space starts the run as Enter did.
  reef::FrameWork::gUI->Command(reef::UICommand("_LevelUp", reef::eUICmd::Hide, 0, 0));
  ASSERT_TRUE(StepUntil([&] { return !Shown("_LevelUp"); }, 60));
  Key(SDLK_SPACE);
  EXPECT_EQ(Game().GetGameState(), eGameState::Playing);
}

TEST_F(MenuTest, ThePictureBesideTheLevelBarIsTheFishInPlay) {
  Frames(1);
  EXPECT_EQ(menu->_spFishThumb->SpriteName(), "icon_01") << "a fresh profile plays fish 1";
  // The sprite name carries the fish id in two digits, so fish 5 gives icon_05. A frame runs
  // before each check so that the menu can pick up the new fish.
  Player().AddMyFish(5);  // a new fish becomes the fish in play
  Frames(1);
  EXPECT_EQ(menu->_spFishThumb->SpriteName(), "icon_05");
  Player().SetCurrentFishId(1);
  Frames(1);
  EXPECT_EQ(menu->_spFishThumb->SpriteName(), "icon_01");
}

// A profile at the last level: no level-up task runs after start-up, so only the menu's own
// refresh once it has found its widgets shows the level.
class MenuAtLastLevel : public reef::test::BootedGame {
 protected:
  MenuAtLastLevel() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    engine::SecurePrefs::Default().SetInt("Level", 20);
    engine::SecurePrefs::Default().SetFloat("Exp", 7.0f);
    BootToMenu();
  }
};

TEST_F(MenuAtLastLevel, TheMenuShowsTheStoredLevelAfterStartUp) {
  reef::UIMenu* menu = Panel<reef::UIMenu>("_Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->_lbLevel->Text(), "LV.20");
  EXPECT_EQ(menu->_lbExp->Text().rfind("(7/", 0), 0u) << menu->_lbExp->Text();
  EXPECT_FALSE(menu->_spLvFish->GetGameObject().ActiveSelf()) << "no next-level fish at the last level";
}

// The notice line under the title tells the player when the profile is not being saved, or was
// set aside, in the player's language; it goes once the profile is saved again.
class MenuNotice : public reef::test::BootedGame {
 protected:
  MenuNotice() : BootedGame(reef::test::WindowBoot()) {}
  // How the profile stands when the game starts.
  enum class Start { Saved, LockedByAnotherGame, Damaged };
  void BootWith(Start start) {
    const std::filesystem::path store = dir / "prefs.bin";
    if (start != Start::Saved) engine::SecurePrefs::SetDefault(nullptr);  // the fixture's own store goes
    if (start == Start::LockedByAnotherGame) other = std::make_unique<engine::SecurePrefs>(store, kPrefsKey);
    if (start == Start::Damaged) std::ofstream(store, std::ios::binary) << "not a profile";
    if (start != Start::Saved) engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(store, kPrefsKey));
    BootToMenu();
    menu = Panel<reef::UIMenu>("_Menu");
    ASSERT_NE(menu, nullptr);
    reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::English);
    Frames(1);
  }
  bool Shown() const { return menu->_lbNotice->GetGameObject().ActiveInHierarchy(); }
  std::unique_ptr<engine::SecurePrefs> other;  // another game on the same profile
  reef::UIMenu* menu = nullptr;
};

TEST_F(MenuNotice, AProfileInUseByAnotherGameIsToldInThePlayersLanguage) {
  ExpectError("is in use by another game; this session's progress is kept in memory only");
  BootWith(Start::LockedByAnotherGame);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(menu->_lbNotice->Text(), "Progress is not being saved: this profile is open in another game");
  reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::Korean);
  Frames(1);
  EXPECT_EQ(menu->_lbNotice->Text(), "진행 상황이 저장되지 않습니다: 다른 게임에서 이 프로필을 사용 중입니다");
}

TEST_F(MenuNotice, ADamagedProfileSetAsideSaysWhereItWasKept) {
  ExpectError("fails authentication; moved aside to prefs.bin.corrupt-");
  BootWith(Start::Damaged);
  ASSERT_TRUE(Shown());
  const std::filesystem::path kept = engine::SecurePrefs::Default().MovedAsideTo();
  ASSERT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(kept.parent_path(), dir) << "beside the new profile";
  EXPECT_EQ(menu->_lbNotice->Text(), "The damaged save was kept beside the new one as " + kept.filename().string());
}

TEST_F(MenuNotice, AFolderThatTurnsReadOnlyIsToldUntilAWriteSucceeds) {
  ExpectError("prefs: the preferences were not saved (cannot create ");
  BootWith(Start::Saved);
  EXPECT_FALSE(Shown());
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    prefs_test::PermissionsBind bind;  // the game's writes run on this thread here
    if (const int probe = ::open((dir / "probe").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600); probe >= 0) {
      ::close(probe);
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
      GTEST_SKIP() << "permissions do not bind here";
    }
    Player().SetPoint(Player().Point() + 5);
    Frames(1);
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(menu->_lbNotice->Text(), "Progress is not being saved: the save folder is read-only");
  Player().SetPoint(Player().Point() + 5);
  Frames(1);
  EXPECT_FALSE(Shown());
}

}  // namespace

namespace {

TEST_F(MenuTest, ARunShowsItsOwnPointsAndTimeAndHidesWhatBelongsToTheMenu) {
  Player().SetPoint(500);
  Frames(60);
  auto alpha = [&](const char* name) {
    return reef::gmUtility::GetComponentInChildren<engine::UIWidget>(&menu->GetGameObject(), name, true)->Alpha();
  };
  auto caption = reef::gmUtility::GetComponentInChildren<engine::UILabel>(&menu->GetGameObject(), "TimeCaption", true);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(menu->_lbPoint->Text(), "500");
  Key(SDLK_RETURN);
  ASSERT_TRUE(StepUntil([&] { return !menu->_transPre->ActiveSelf(); }, 120));
  EXPECT_EQ(menu->_lbPoint->Text(), "0") << "the run's points, not the profile's";
  for (const char* name : {"Scores", "Level", "Exp", "ThumbFrame"}) EXPECT_EQ(alpha(name), 0) << name;
  EXPECT_EQ(caption->Alpha(), 1) << "the big time is labelled";

  // A scallop of 2 points: the box counts up to the run's total and "+2" pops where it was.
  Game().Point = 5;
  menu->RunPointGained(2, {0, -0.2f, 0});
  auto pops = reef::gmUtility::GetComponentsInChildren<engine::UILabel>(&menu->GetGameObject(), "Pop", true);
  ASSERT_FALSE(pops.empty());
  auto shown = std::find_if(pops.begin(), pops.end(), [](engine::UILabel* l) { return l->GetGameObject().ActiveSelf(); });
  ASSERT_NE(shown, pops.end());
  EXPECT_EQ((*shown)->Text(), "+2");
  Seconds(0.5f);
  EXPECT_EQ(menu->_lbPoint->Text(), "5");
  Seconds(reef::UIMenu::kPopSeconds);
  EXPECT_FALSE((*shown)->GetGameObject().ActiveSelf()) << "the pop clears itself";

  // Back in the menu: the profile's points (credited on top) and the menu's own widgets.
  Game().SetGameState(eGameState::Prepare);
  Frames(2);
  for (const char* name : {"Scores", "Level", "Exp", "ThumbFrame"}) EXPECT_EQ(alpha(name), 1) << name;
  EXPECT_EQ(caption->Alpha(), 0);
  ASSERT_TRUE(StepUntil([&] { return Player().Point() == 505; }, 60));
  Seconds(0.8f);
  EXPECT_EQ(menu->_lbPoint->Text(), "505");
}

}  // namespace
