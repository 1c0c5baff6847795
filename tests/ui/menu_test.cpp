// The main menu and HUD in the whole game: the start button as a player presses it, the
// counters the profile drives, the near-miss labels and challenges, and the keyboard extras.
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
  // The time label follows the run's whole seconds (for as long as the untouched fish survives).
  StepUntil([&] { return Game().GetPlayTime() >= 2 || Game().GetGameState() != eGameState::Playing; }, 600);
  Frames(1);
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
}

TEST_F(MenuTest, UpdatePointPulsesOnlyOnAChangeAndCountsWithThousandsGrouped) {
  struct Case {
    int from, to;
    bool pulse;
    const char* end;
  };
  for (const Case c : {Case{1200, 1200, false, "1,200"}, Case{1000, 1234567, true, "1,234,567"}}) {
    SCOPED_TRACE(c.end);
    menu->UpdatePoint(c.from, c.to);
    Seconds(0.2f);
    EXPECT_NEAR(ScaleX(*menu->_spPoint), c.pulse ? 1.3f : 1.0f, 0.02f);
    Seconds(0.1f);
    if (c.from != c.to) {
      EXPECT_NE(menu->_lbPoint->Text(), c.end) << "still counting at 0.3 s of 0.7";
    }
    Seconds(0.5f);
    EXPECT_EQ(menu->_lbPoint->Text(), c.end);
    EXPECT_FLOAT_EQ(ScaleX(*menu->_spPoint), 1.0f);
  }
}

TEST_F(MenuTest, APointBurstPlaysTheEffectAndTheGiftSound) {
  menu->ShowPointEffect();
  EXPECT_TRUE(menu->_psPoint->IsAlive());
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Gift_001"));
}

TEST_F(MenuTest, UpdateExpWithUnchangedExperienceEmptiesTheBarAndFillsItAgain) {
  Player().SetLevel(3);
  Player().SetExp(60.0f);  // "exp" row 3 needs 120
  Seconds(0.5f);
  menu->UpdateExp();
  Seconds(0.8f);
  EXPECT_NEAR(menu->_pbLevel->Value(), 0.5f, 1e-4f);
  EXPECT_EQ(menu->_lbLevel->Text(), "LV.3");
  EXPECT_EQ(menu->_lbExp->Text(), "(60/120)");
  menu->UpdateExp();
  EXPECT_FLOAT_EQ(menu->_pbLevel->Value(), 0) << "the same value: the bar empties at once";
  Seconds(0.2f);
  EXPECT_NEAR(ScaleX(*menu->_spFishThumb), 1.0f, 1e-4f) << "no change, no pulse";
  EXPECT_GT(menu->_pbLevel->Value(), 0.0f);
  Seconds(0.6f);
  EXPECT_NEAR(menu->_pbLevel->Value(), 0.5f, 1e-4f);
}

TEST_F(MenuTest, ExperienceShowsInShortestFormAndTheFishBonusHidesAtTheLastLevel) {
  struct Case {
    int level;
    float exp;
    const char* text;
    bool fishBonus;
  };
  for (const Case c : {Case{1, 12.5f, "(12.5/60)", true}, Case{19, 0.1f, "(0.1/", true}, Case{20, 7.0f, "(7/", false}}) {
    SCOPED_TRACE(c.level);
    Player().SetLevel(c.level);
    Player().SetExp(c.exp);
    Seconds(0.5f);
    menu->UpdateExp();
    EXPECT_EQ(menu->_lbExp->Text().rfind(c.text, 0), 0u) << menu->_lbExp->Text();
    EXPECT_EQ(menu->_spLvFish->GetGameObject().ActiveSelf(), c.fishBonus);
    EXPECT_FALSE(menu->_spLvPoint->GetGameObject().ActiveSelf()) << "never the point icon by this path";
  }
}

TEST_F(MenuTest, ChallengesShowTheirCountsExceptSurviveRunAndNewFish) {
  struct Case {
    int index, cur, max;
    const char* text;
    float bar;
  };
  // Rows of the "challenge" table: 1 PlayCount "Play 3 times", 2 SurviveRun.
  for (const Case c : {Case{1, 1, 3, "Play 3 times (1/3)", 1 / 3.0f},
                       Case{2, 5, 20, "Survive 20 seconds in one run", 0.25f}}) {
    SCOPED_TRACE(c.text);
    menu->UpdateChallenge(c.index, c.cur, c.max);
    EXPECT_EQ(menu->_lbChallenge->Text(), c.text);
    Seconds(0.8f);
    EXPECT_NEAR(menu->_chalProgress->Value(), c.bar, 1e-4f) << "the bar moves for every kind";
  }
  menu->UpdateChallenge(1, 3, 3);  // reached: the text pulses with 1.2
  Seconds(0.2f);
  EXPECT_NEAR(ScaleX(*menu->_lbChallenge), 1.2f, 0.02f);
  menu->HideChallenge();
  EXPECT_FLOAT_EQ(menu->_lbChallenge->Alpha(), 0);
}

TEST_F(MenuTest, NearMissesShowTheirLabelAndAdvanceOnlyTheirOwnChallenge) {
  Player().challengeType = static_cast<int>(eChallengeType::NearGreat);
  Player().challengeCurValue = 0;
  menu->ShowTest(2);
  EXPECT_TRUE(menu->_lbGreat->GetGameObject().ActiveSelf());
  EXPECT_EQ(Player().challengeCurValue, 1);
  menu->ShowTest(2);
  EXPECT_EQ(Player().challengeCurValue, 2) << "exactly one per near miss";
  menu->ShowTest(0);  // Good: the label switches, the Great challenge stays
  EXPECT_TRUE(menu->_lbGood->GetGameObject().ActiveSelf());
  EXPECT_FALSE(menu->_lbGreat->GetGameObject().ActiveSelf());
  EXPECT_EQ(Player().challengeCurValue, 2);
  menu->ShowTest(7);  // no such kind: only the labels are cleared
  for (engine::UILabel* l : {menu->_lbGood, menu->_lbExcellent, menu->_lbGreat})
    EXPECT_FALSE(l->GetGameObject().ActiveSelf());
  Player().challengeType = static_cast<int>(eChallengeType::NearGood);
  menu->ShowTest(2);
  EXPECT_EQ(Player().challengeCurValue, 2);
  // The label pops in and clears the view of the fish by itself.
  Seconds(1.5f);
  EXPECT_TRUE(menu->_lbGreat->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(menu->_lbGreat->Alpha(), 0);
}

TEST_F(MenuTest, TheChallengeCaptionPopsInThenFlattensAndPrepareClearsIt) {
  menu->ChallengeCompleted();
  EXPECT_TRUE(menu->_lbCCText->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(ScaleX(*menu->_lbCCText), 3);
  Seconds(0.5f);
  EXPECT_NEAR(menu->_lbCCText->GetTransform().LocalScale().y, 1, 1e-4f);
  Seconds(1.0f);
  EXPECT_NEAR(menu->_lbCCText->GetTransform().LocalScale().y, 0, 1e-4f);
  EXPECT_TRUE(menu->_lbCCText->GetGameObject().ActiveSelf()) << "flattened, not hidden";
  menu->OnPrepareState();
  EXPECT_FALSE(menu->_lbCCText->GetGameObject().ActiveSelf());
}

TEST_F(MenuTest, ScoresShowBothLabelsWhateverChanged) {
  Player().SetBestScore(42);
  Player().SetLastScore(17);
  menu->UpdateScore(false);
  EXPECT_EQ(menu->_lbLastScore->Text(), "SCORE\n17");
  EXPECT_EQ(menu->_lbBestScore->Text(), "BEST\n42");
}

TEST_F(MenuTest, TheTutorialFingerDragsAndHidesItself) {
  menu->ShowTutorial();
  ASSERT_TRUE(menu->_finger->ActiveSelf());
  const engine::Vector3 a = menu->_finger->GetTransform().LocalPosition();
  Seconds(0.8f);
  const engine::Vector3 b = menu->_finger->GetTransform().LocalPosition();
  EXPECT_GT(std::abs(b.y - a.y), 50.0f) << "it moves like a drag";
  Seconds(6.0f);
  EXPECT_FALSE(menu->_finger->ActiveSelf());
}

TEST_F(MenuTest, CaptionsFollowTheLanguage) {
  EXPECT_EQ(StartCaption().Text(), "START");
  reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::Korean);
  EXPECT_EQ(StartCaption().Text(), reef::FrameWork::gString->GetString(0));
  EXPECT_NE(StartCaption().Text(), "START");
  // A caption hidden during the change catches up when it is shown.
  menu->_transPre->SetActive(false);
  reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::English);
  menu->_transPre->SetActive(true);
  EXPECT_EQ(StartCaption().Text(), "START");
}

TEST_F(MenuTest, TheChallengeAndTheFishNamesAreWrittenInThePlayersLanguage) {
  using L = reef::gmStringSystem::eLANGUAGE;
  menu->UpdateChallenge(1, 2, 3);
  ASSERT_EQ(menu->_lbChallenge->Text(), "Play 3 times (2/3)");
  struct Case {
    L language;
    const char* challenge;
    const char* fish;  // fish 2
  } cases[] = {{L::Japanese, "3回プレイする (2/3)", "ナンヨウハギ"},
               {L::Korean, "3번 플레이하기 (2/3)", "블루탱"},
               {L::Chinese1, "玩3局 (2/3)", "蓝吊"},
               {L::Chinese2, "玩3局 (2/3)", "藍吊"},
               {L::English, "Play 3 times (2/3)", "Blue Tang"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fish);
    reef::FrameWork::gString->SetLanguage(c.language);  // the shown challenge is rewritten at once
    EXPECT_EQ(menu->_lbChallenge->Text(), c.challenge);
    EXPECT_EQ(reef::FishItem::DisplayName(2), c.fish);
  }
  // Every challenge row and every fish has its text in every language (none falls back).
  for (L language : {L::Korean, L::Japanese, L::Chinese1, L::Chinese2}) {
    reef::FrameWork::gString->SetLanguage(language);
    for (int row = 1; row <= 27; ++row)
      EXPECT_NE(reef::FrameWork::gString->TextOr(reef::gmStringSystem::kChallengeTextMid + row, ""), "") << row;
    for (int fish = 1; fish <= 30; ++fish)
      EXPECT_NE(reef::FrameWork::gString->TextOr(reef::gmStringSystem::kFishNameMid + fish, ""), "") << fish;
  }
}

TEST_F(MenuTest, ThePictureBesideTheLevelBarIsTheFishInPlay) {
  Frames(1);
  EXPECT_EQ(menu->_spFishThumb->SpriteName(), "icon_01") << "a fresh profile plays fish 1";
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
