// The ranking panel on the menu scene (the framework's systems, no course, no server): the
// collection's progress, the rows a reply fills, and what an unreadable reply leaves. What needs
// the ranking client or the sign-in is in ranking_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "tests/ui/menu_scene.h"
#include "tests/ui/ranking_replies.h"
#include "ui/UIRanking.h"
#include "ui/UIRankingItem.h"

namespace {

using uitest::Entry;
using uitest::Reply;

// Each test gets its own booted menu scene and finds the ranking panel through the UI system.
// Tests open the panel with a real click, then hand reply text straight to OnCompleteRank, so the
// rows can be checked without a server.
class RankingPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.Boot();
    // A fatal assertion inside Boot only returns from Boot, so SetUp has to stop here itself
    // before it touches the UI system.
    if (HasFatalFailure()) return;
    ranking = reef::FrameWork::gUI->GetComponent<reef::UIRanking>("_Ranking");
    ASSERT_NE(ranking, nullptr);
  }
  void TearDown() override { scene.errors.Check(); }
  // The menu's ranking button, as a player opens the panel.
  void Open() {
    scene.Click(*scene.menu->btnRank);
    ASSERT_TRUE(scene.StepUntil([&] { return ranking->GetGameObject().ActiveInHierarchy(); }, 300));
    Seconds(0.3f);
  }
  void Seconds(float s) { scene.Seconds(s); }
  reef::PlayerSystem& Player() const { return *reef::FrameWork::gPlayer; }
  // Rows count from 0, so the entry of rank 1 is read from row 0.
  std::string Name(int row) const { return ranking->rankingItems[row]->lbName->Text(); }
  std::string Time(int row) const { return ranking->rankingItems[row]->lbTime->Text(); }

  uitest::MenuScene scene;
  reef::UIRanking* ranking = nullptr;
};

TEST_F(RankingPanel, TheCollectionProgressCountsFishAndChallengesDone) {
  // The bar is fish owned plus challenges done, over 30 + 27 = 57. With 3 fish and challengeIndex
  // 5, four challenges are done: 7/57 is 0.1228, shown as 12%. The percentage is cut, not rounded:
  // 1/57 is 1.75% and shows as 1%.
  struct Case {
    int fish, challengeIndex;
    const char *fishText, *challengeText, *percent;
    float amount;
  };
  // In rising order: fish once owned stay owned.
  const Case cases[] = {{1, 1, "1/30", "0/27", "1%", 1.0f / 57}, {3, 5, "3/30", "4/27", "12%", 7.0f / 57}, {30, 28, "30/30", "27/27", "100%", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fishText);
    // Starts at 2 because the first case expects 1/30 with nothing added. The cases share one
    // profile, so fish added by an earlier case are skipped.
    for (int id = 2; id <= c.fish; ++id)
      if (!Player().IsMyFish(id)) Player().AddMyFish(id);
    Player().ChallengeIndex = c.challengeIndex;
    Open();
    EXPECT_EQ(ranking->lbFish->Text(), c.fishText);
    EXPECT_EQ(ranking->lbChallenge->Text(), c.challengeText);
    EXPECT_EQ(ranking->lbProgress->Text(), c.percent);
    EXPECT_NEAR(ranking->spProgressBar->FillAmount(), c.amount, 1e-4);
    EXPECT_EQ(ranking->lbRank->Text(), reef::UIRanking::kNoRank) << "no place until the server says";
    // Open only waits for the panel to be active, so the panel is closed and given time to go
    // before the next case opens it.
    ranking->OnClose();
    Seconds(0.4f);
  }
}

TEST_F(RankingPanel, RepliesFillAtMostTenRowsAndLeaveRankZeroRowsEmpty) {
  Open();
  ASSERT_EQ(ranking->rankingItems.size(), 10u);
  // Reply gives rank i the time 200 - i, so row 3 (rank 4) reads 196, and the player's rank 3 is
  // row 2.
  ranking->OnCompleteRank(Reply(4, Entry(3, "Fish3", 197)));
  EXPECT_EQ(Name(0), "Fish1");
  EXPECT_EQ(Time(3), "196");
  EXPECT_EQ(Name(4), "") << "rows 5 to 10 stay empty";
  EXPECT_EQ(ranking->lbRank->Text(), "3");
  EXPECT_EQ(ranking->lbBest->Text(), "197");
  EXPECT_TRUE(ranking->rankingItems[2]->Highlighted()) << "the player's own row";
  EXPECT_FALSE(ranking->rankingItems[0]->Highlighted());

  ranking->OnClose();
  Seconds(0.4f);
  Open();
  EXPECT_EQ(Name(0), "") << "each opening starts empty";
  EXPECT_FALSE(ranking->rankingItems[2]->Highlighted());
  // Twelve entries for ten rows: the last row holds rank 10, and ranks 11 and 12 have nowhere to
  // go.
  ranking->OnCompleteRank(Reply(12, Entry(0, "", 0)));
  EXPECT_EQ(Name(9), "Fish10");
  EXPECT_EQ(ranking->lbRank->Text(), reef::UIRanking::kNoRank) << "a player the server does not rank yet: no place 0";

  ranking->OnClose();
  Seconds(0.4f);
  Open();
  // Written out by hand because Reply only numbers its rows 1 to n and cannot put a rank 0 between
  // two ranked entries.
  ranking->OnCompleteRank(R"({"result":1,"topTen":[)" + Entry(1, "A", 50) + "," + Entry(0, "Ghost", 40) + "," +
                          Entry(3, "C", 30) + R"(],"myRank":)" + Entry(0, "", 0) + "}");
  EXPECT_EQ(Name(0), "A");
  EXPECT_EQ(Name(1), "") << "an entry of rank 0 leaves its row empty";
  EXPECT_EQ(Name(2), "C");
}

TEST_F(RankingPanel, AFailedOrUnreadableReplyLeavesTheRowsEmptyAndShowsTheLocalBest) {
  // Two errors for three replies: the one with result 0 is well-formed JSON and is turned down
  // without a parse error, while "[1,2]" parses but is an array.
  scene.errors.Expect("UIRanking: the ranking reply cannot be read: [json.exception.parse_error.101]");
  scene.errors.Expect("UIRanking: the ranking reply cannot be read: the reply is not a JSON object");
  Player().SetBestScore(42);
  Open();
  // The failed reply still carries rows and a best of 199, which must reach neither the panel nor
  // the profile's 42.
  for (const std::string& reply : {Reply(3, Entry(1, "Fish1", 199), 0), std::string("not json"), std::string("[1,2]")}) {
    SCOPED_TRACE(reply);
    ranking->OnCompleteRank(reply);
    EXPECT_EQ(Name(0), "");
    EXPECT_EQ(ranking->lbRank->Text(), reef::UIRanking::kNoRank);
    EXPECT_EQ(ranking->lbBest->Text(), "42") << "offline, the best this profile knows";
    EXPECT_EQ(Player().BestScore(), 42);
    EXPECT_EQ(ranking->lbStatus->Text(), "Offline");
  }
}

}  // namespace
