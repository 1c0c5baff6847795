// The menu and HUD panel on the light panel scene (the game's systems without a course): the
// counters the profile drives, the near-miss labels and challenges, the tutorial finger and the
// captions in the player's language. What needs a run or the start-up is in menu_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UISprite.h"
#include "tests/ui/menu_scene.h"
#include "ui/FishItem.h"
#include "ui/UIMenu.h"

namespace {

using reef::eChallengeType;

// Each test gets its own MenuScene, so language, profile and challenge changes do not carry over
// to the next one.
class MenuPanel : public ::testing::Test {
 protected:
  // A fatal failure inside Boot returns from Boot alone, so menu can be null here; googletest then
  // skips the test body but still runs TearDown.
  void SetUp() override {
    scene.Boot();
    menu = scene.menu;
  }
  // The log is checked here, while the scene still exists, because the scene's destructor stops
  // the capture.
  void TearDown() override { scene.errors.Check(); }
  reef::PlayerSystem& Player() const { return *reef::FrameWork::gPlayer; }
  void Seconds(float s) { scene.Seconds(s); }
  void Frames(int n) { scene.Frames(n); }
  engine::UILabel& StartCaption() const {
    return *menu->btnStart->GetGameObject().GetComponentInChildren<engine::UILabel>();
  }
  static float ScaleX(const engine::Component& c) { return c.GetTransform().LocalScale().x; }

  uitest::MenuScene scene;
  reef::UIMenu* menu = nullptr;
};

// The three waits add up to 0.8 s, just past the 0.7 s count: the pulse is sampled near its peak
// at 0.2 s, the unfinished number at 0.3 s and the final state at the end.
TEST_F(MenuPanel, UpdatePointPulsesOnlyOnAChangeAndCountsWithThousandsGrouped) {
  struct Case {
    int from, to;
    bool pulse;
    const char* end;
  };
  // The first case has equal ends, so the icon must keep its size and the text must still be
  // right; the second needs two separators.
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

TEST_F(MenuPanel, APointBurstPlaysTheEffectAndTheGiftSound) {
  menu->ShowPointEffect();
  EXPECT_TRUE(menu->_psPoint->IsAlive());
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Gift_001"));
}

// 60 of 120 is a bar value of 0.5. A repeated update with the same numbers restarts the fill from
// 0, is above 0 after 0.2 s and is back at 0.5 after 0.8 s.
TEST_F(MenuPanel, UpdateExpWithUnchangedExperienceEmptiesTheBarAndFillsItAgain) {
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

TEST_F(MenuPanel, ExperienceShowsInShortestFormAndTheFishBonusHidesAtTheLastLevel) {
  struct Case {
    int level;
    float exp;
    const char* text;
    bool fishBonus;
  };
  // 12.5 keeps its decimal while 7.0 prints as 7. Levels 19 and 20 lie on either side of the point
  // where the fish bonus disappears.
  for (const Case c : {Case{1, 12.5f, "(12.5/60)", true}, Case{19, 0.1f, "(0.1/", true}, Case{20, 7.0f, "(7/", false}}) {
    SCOPED_TRACE(c.level);
    Player().SetLevel(c.level);
    Player().SetExp(c.exp);
    Seconds(0.5f);
    menu->UpdateExp();
    // rfind from position 0 can match only at the start, so this is a prefix test, and the
    // experience needed at levels 19 and 20 need not be written here.
    EXPECT_EQ(menu->_lbExp->Text().rfind(c.text, 0), 0u) << menu->_lbExp->Text();
    EXPECT_EQ(menu->_spLvFish->GetGameObject().ActiveSelf(), c.fishBonus);
    EXPECT_FALSE(menu->_spLvPoint->GetGameObject().ActiveSelf()) << "never the point icon by this path";
  }
}

// The text and the bar are checked apart: 1 of 3 shows its count and fills a third, while 5 of 20
// shows no count and still fills a quarter.
TEST_F(MenuPanel, ChallengesShowTheirCountsExceptSurviveRunAndNewFish) {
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
  // Hiding works through the label's alpha, so a check of the active flag would not show it.
  menu->HideChallenge();
  EXPECT_FLOAT_EQ(menu->_lbChallenge->Alpha(), 0);
}

// Kind 0 shows Good and kind 2 shows Great. The label follows every call, but the count moves only
// when the kind matches the player's challenge type, so it goes 0, 1, 2 and then stays at 2.
TEST_F(MenuPanel, NearMissesShowTheirLabelAndAdvanceOnlyTheirOwnChallenge) {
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
  // The reverse mismatch: a Great near miss under a Good challenge shows its label and adds
  // nothing.
  Player().challengeType = static_cast<int>(eChallengeType::NearGood);
  menu->ShowTest(2);
  EXPECT_EQ(Player().challengeCurValue, 2);
  // The label pops in and clears the view of the fish by itself.
  Seconds(1.5f);
  // The label ends transparent but still active, so its active flag alone does not tell whether
  // the player sees it.
  EXPECT_TRUE(menu->_lbGreat->GetGameObject().ActiveSelf());
  EXPECT_FLOAT_EQ(menu->_lbGreat->Alpha(), 0);
}

// The caption is at scale 3 as soon as the call returns, with no frame run. Its height is 1 after
// 0.5 s and 0 after 1.5 s in all; only the prepare state switches the object off.
TEST_F(MenuPanel, TheChallengeCaptionPopsInThenFlattensAndPrepareClearsIt) {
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

TEST_F(MenuPanel, ScoresShowBothLabelsWhateverChanged) {
  Player().SetBestScore(42);
  Player().SetLastScore(17);
  // Even with false passed, both labels must carry the new values. The line break in each text
  // puts the number under its heading.
  menu->UpdateScore(false);
  EXPECT_EQ(menu->_lbLastScore->Text(), "SCORE\n17");
  EXPECT_EQ(menu->_lbBestScore->Text(), "BEST\n42");
}

TEST_F(MenuPanel, TheTutorialFingerDragsAndHidesItself) {
  menu->ShowTutorial();
  ASSERT_TRUE(menu->_finger->ActiveSelf());
  // Taken before any frame runs, as the starting point the later position is compared with.
  const engine::Vector3 a = menu->_finger->GetTransform().LocalPosition();
  Seconds(0.8f);
  const engine::Vector3 b = menu->_finger->GetTransform().LocalPosition();
  EXPECT_GT(std::abs(b.y - a.y), 50.0f) << "it moves like a drag";
  // Together with the first wait this gives the finger 6.8 s to finish and switch itself off.
  Seconds(6.0f);
  EXPECT_FALSE(menu->_finger->ActiveSelf());
}

TEST_F(MenuPanel, CaptionsFollowTheLanguage) {
  EXPECT_EQ(StartCaption().Text(), "START");
  // No frame runs between the change and the checks, so visible captions must be rewritten within
  // the SetLanguage call.
  reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::Korean);
  EXPECT_EQ(StartCaption().Text(), reef::FrameWork::gString->GetString(0));
  // Without this, a lookup that fell back to the English text would satisfy the comparison above.
  EXPECT_NE(StartCaption().Text(), "START");
  // A caption hidden during the change catches up when it is shown.
  menu->_transPre->SetActive(false);
  reef::FrameWork::gString->SetLanguage(reef::gmStringSystem::eLANGUAGE::English);
  menu->_transPre->SetActive(true);
  EXPECT_EQ(StartCaption().Text(), "START");
}

TEST_F(MenuPanel, TheChallengeAndTheFishNamesAreWrittenInThePlayersLanguage) {
  using L = reef::gmStringSystem::eLANGUAGE;
  // The challenge is set only once. The loop below changes nothing but the language, so the menu
  // has to remember the row and both counts to write the text again.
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
  // The two Chinese settings share the challenge text and differ only in the fish name, so the
  // name is what tells them apart. English comes last to prove the way back from a translation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fish);
    reef::FrameWork::gString->SetLanguage(c.language);  // the shown challenge is rewritten at once
    EXPECT_EQ(menu->_lbChallenge->Text(), c.challenge);
    EXPECT_EQ(reef::FishItem::DisplayName(2), c.fish);
  }
  // Every challenge row and every fish has its text in every language (none falls back).
  for (L language : {L::Korean, L::Japanese, L::Chinese1, L::Chinese2}) {
    reef::FrameWork::gString->SetLanguage(language);
    // Text ids are a base plus the row or fish number, counted from 1. The empty default stands
    // for a missing entry, so an empty result names the row that lacks its text.
    for (int row = 1; row <= 27; ++row)
      EXPECT_NE(reef::FrameWork::gString->TextOr(reef::gmStringSystem::kChallengeTextMid + row, ""), "") << row;
    for (int fish = 1; fish <= 30; ++fish)
      EXPECT_NE(reef::FrameWork::gString->TextOr(reef::gmStringSystem::kFishNameMid + fish, ""), "") << fish;
  }
}

}  // namespace
