// The ranking panel in the whole game: the collection progress shown at once, the rows filled
// from a reply, the player's own row, and the best time kept when the server knows less.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "game/GameSystem.h"
#include "game/RunReplay.h"
#include "online/ClientNetManager.h"
#include "ranking/RequestSigning.h"
#include "replay/ReplayFile.h"
#include "tests/support/BootedGame.h"
#include "tests/support/ScopedSetting.h"
#include "tests/ui/ranking_replies.h"
#include "ui/UIMenu.h"
#include "ui/UIRanking.h"
#include "ui/UIRankingItem.h"

namespace {

using uitest::Entry;
using uitest::Reply;

class RankingTest : public reef::test::BootedGame {
 protected:
  RankingTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    ranking = Panel<reef::UIRanking>("_Ranking");
    ASSERT_NE(ranking, nullptr);
  }
  void Open() {
    Click(*Panel<reef::UIMenu>("_Menu")->btnRank->GetGameObject().GetComponent<engine::UIWidget>());
    ASSERT_TRUE(RunUntil([&] { return ranking->GetGameObject().ActiveInHierarchy(); }, 5));
    Seconds(0.3f);
  }
  std::string Name(int row) const { return ranking->rankingItems[row]->lbName->Text(); }
  std::string Time(int row) const { return ranking->rankingItems[row]->lbTime->Text(); }
  reef::UIRanking* ranking = nullptr;
};

TEST_F(RankingTest, TheServersBestIsTakenOnlyWhenHigherAndALowerOneIsSentAgain) {
  ASSERT_TRUE(reef::ClientNetManager::HasInstance());
  reef::ClientNetManager* net = reef::ClientNetManager::I();
  ASSERT_NE(net, nullptr);
  Player().SetBestScore(60);
  Open();
  ranking->OnCompleteRank(Reply(2, Entry(5, "Me", 75)));
  EXPECT_EQ(Player().BestScore(), 75) << "the server knows a better time (another device)";
  EXPECT_EQ(engine::SecurePrefs::Default().GetInt("BestScore", 0), 75);

  ranking->OnCompleteRank(Reply(2, Entry(5, "Me", 30)));
  EXPECT_EQ(Player().BestScore(), 75) << "a lower time on the server does not lower ours";
  EXPECT_EQ(net->PendingBest(), 75) << "ours is handed back to be sent again";

  ranking->OnCompleteRank(Reply(2, Entry(0, "", 0)));
  EXPECT_EQ(Player().BestScore(), 75) << "unknown to the server: kept";
  EXPECT_EQ(ranking->lbBest->Text(), "75") << "the better of the server's and ours";
  EXPECT_EQ(ranking->lbRank->Text(), reef::UIRanking::kNoRank);
}

// A "103" answer holding a run of this build: ten seconds of a fish left alone.
std::string WatchAnswer() {
  reef::Replay r;
  r.contentHash = reef::BuildContentHash();
  r.seed = 5;
  r.sensitivity = reef::PlayerSystem::kDefaultControlValue;
  r.frames.assign(600, reef::ReplayFrame{16667, 0, 0});
  r.result.seconds = 10;
  const std::vector<std::uint8_t> bytes = reef::EncodeReplay(r);
  return R"({"result":1,"userId":"A","nickName":"Moray","clearTime":10,"points":0,"contentHash":")" +
         reef::HashHex(r.contentHash) + R"(","replay":")" +
         rankd::Base64UrlEncode(std::string(bytes.begin(), bytes.end())) + R"("})";
}

TEST_F(RankingTest, ARowWhoseRunIsServedHasAWatchButtonThatPlaysTheRunAndComesBack) {
  // No server answers here: the fetch fails as a network would.
  reef::test::ScopedSetting noServer("ranking.serverUrl", "http://127.0.0.1:9/reefDash/reefDash.php");

  Open();
  // A verifying server's rows (a served run, one not served) and a row as any server sends it.
  ranking->OnCompleteRank(R"({"result":1,"topTen":[)"
                          R"({"nickName":"Moray","clearTime":241,"rank":1,"userId":"A","replay":true},)"
                          R"({"nickName":"Kelpie","clearTime":152,"rank":2,"userId":"B","replay":false},)" +
                          Entry(3, "Pearl", 96) + R"(],"myRank":)" + Entry(0, "", 0) + "}");
  auto watch = [&](int row) { return ranking->rankingItems[row]->btnWatch; };
  ASSERT_NE(watch(0), nullptr) << "every row has its Watch button";
  EXPECT_TRUE(watch(0)->GetGameObject().ActiveSelf());
  EXPECT_FALSE(watch(1)->GetGameObject().ActiveSelf()) << "no run served for this best";
  EXPECT_FALSE(watch(2)->GetGameObject().ActiveSelf()) << "a server that does not verify runs";
  EXPECT_FALSE(watch(3)->GetGameObject().ActiveSelf()) << "an empty row";

  // Pressed, it asks for that player's run; no answer leaves the ranking up and says so.
  // The ranking's own request has failed and its busy panel, which takes every click, is gone.
  ASSERT_TRUE(RunUntil([] { return !reef::FrameWork::gUI->Find("_Loading")->ActiveInHierarchy(); }, 20));
  Click(*watch(0)->GetGameObject().GetComponent<engine::UIWidget>());
  ASSERT_TRUE(RunUntil([&] { return ranking->lbStatus->Text() == "This run cannot be watched"; }, 20));
  EXPECT_TRUE(ranking->GetGameObject().ActiveInHierarchy());
  // A server with no run to serve (a refusal) says the same.
  ranking->OnWatchReply(404, R"({"result":0,"error":"no replay for this player"})");
  EXPECT_EQ(ranking->lbStatus->Text(), "This run cannot be watched");

  // With the run, the ranking steps aside while the game plays it, and comes back once the
  // viewer leaves.
  ranking->OnWatchReply(200, WatchAnswer());
  reef::GameSystem& game = *reef::FrameWork::gGame;
  ASSERT_TRUE(RunUntil([&] { return game.Runs().PlayingBack() && !ranking->GetGameObject().ActiveInHierarchy(); }, 20));
  Seconds(1.0f);
  Panel<reef::UIMenu>("_Menu")->OnLeaveReplay();
  ASSERT_TRUE(RunUntil([&] { return ranking->GetGameObject().ActiveInHierarchy(); }, 20)) << "back to the ranking";
  EXPECT_EQ(game.GetGameState(), reef::eGameState::Prepare);
  EXPECT_FALSE(game.Runs().Armed());
}

TEST_F(RankingTest, NotSignedInTheRankingSaysOfflineInThePlayersLanguage) {
  Open();
  // Not signed in, nothing is sent; signed in with no server to answer, the exchange fails.
  ASSERT_TRUE(RunUntil([&] { return ranking->lbStatus->Text() == "Offline"; }, 15));
  EXPECT_EQ(Name(0), "");
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(RunUntil([&] { return !ranking->GetGameObject().ActiveInHierarchy(); }, 5)) << "Escape closes it";
}

}  // namespace
