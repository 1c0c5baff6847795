// The best run's replay goes to a server that verifies runs right after its "100" was taken,
// and the best reaches the ranking once verified; a kept replay of another run is not sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "../server/ReplayFixture.h"
#include "OnlineScene.h"
#include "TestServers.h"
#include "online/RankRes.h"

namespace {

using onlinetest::OnlineScene;

// A verifier that finds every run to be the fixture's 42 s and 62 points.
class MatchingVerifier {
 public:
  MatchingVerifier() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("reef-online-verify-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "verify") << "#!/bin/sh\n"
                                      R"(echo '{"verdict":"matches","result":{"seconds":42,"points":62}}')" "\n";
    chmod((dir_ / "verify").c_str(), 0755);
  }
  ~MatchingVerifier() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Binary() const { return (dir_ / "verify").string(); }

 private:
  std::filesystem::path dir_;
};

class VerifiedGame : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rankd.Ready()) << rankd.Log();
    scene.settings.Set("ranking.serverUrl", rankd.Url());
    scene.settings.Set("player.nickName", "Nemo");
    scene.CountExchanges();
    ASSERT_TRUE(scene.SignIn());
  }
  void KeepReplay(int seconds) {
    scene.net->SetBestReplaySource([seconds]() -> std::optional<reef::ClientNetManager::BestReplay> {
      rankd::test::ReplayFixture f;
      f.seconds = static_cast<std::uint32_t>(seconds);
      return reef::ClientNetManager::BestReplay{f.Bytes(), f.HashHex(), seconds, 62};
    });
  }
  int MyTime() {
    std::optional<reef::RankRes> res;
    scene.net->Rank([&](const std::string& r) { res = reef::RankRes::CreateFromJSON(r); });
    ++scene.started;
    scene.Settle();
    return res ? res->myRank.clearTime : -1;
  }
  MatchingVerifier verifier;
  onlinetest::RankdServer rankd{{"--verify-runs", verifier.Binary(), "--verify-memory-mb", "0"}};
  OnlineScene scene;
};

TEST_F(VerifiedGame, TheBestsReplayFollowsItsTimeAndTheBestIsRankedOnceVerified) {
  KeepReplay(42);
  scene.net->Score(42, {});
  EXPECT_EQ(scene.net->PendingReplay(), 42);
  scene.started = 2;  // the best, then its replay
  ASSERT_TRUE(scene.Settle()) << rankd.Log();
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"102\""), 1);
  EXPECT_EQ(scene.net->PendingBest(), 0);
  EXPECT_EQ(scene.net->PendingReplay(), 0);
  EXPECT_TRUE(scene.RunUntil([&] { return MyTime() == 42; }, 20)) << rankd.Log();
}

TEST_F(VerifiedGame, AKeptReplayOfAnotherRunIsNotSentAndTheBestIsNotRanked) {
  KeepReplay(41);
  scene.net->Score(42, {});
  scene.started = 1;
  ASSERT_TRUE(scene.Settle()) << rankd.Log();
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"102\""), 0);
  EXPECT_EQ(scene.net->PendingReplay(), 0);
  EXPECT_EQ(MyTime(), 0);
}

}  // namespace

namespace {

// How often one replay goes out: once when the server answered it, taken or refused for good;
// a few times at most when it did not (a failing or busy server), one try per Prepare.
TEST(ReplayUpload, AnAnsweredUploadIsNeverSentAgainAndAnUnansweredOneAFewTimesAtMost) {
  using Mode = onlinetest::MisbehavingServer::Mode;
  struct Case {
    const char* name;
    Mode mode;
    int sends;
  };
  const Case cases[] = {{"taken", Mode::Json, 1},
                        {"refused for good", Mode::Conflict, 1},
                        {"a failing server", Mode::Status500, reef::ClientNetManager::kReplayTries},
                        {"busy verifying another", Mode::Busy, reef::ClientNetManager::kReplayTries}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onlinetest::MisbehavingServer server(c.mode);
    OnlineScene scene;
    scene.settings.Set("ranking.serverUrl", server.Url());
    scene.CountExchanges();
    ASSERT_TRUE(scene.SignIn());
    scene.net->SetBestReplaySource([]() -> std::optional<reef::ClientNetManager::BestReplay> {
      rankd::test::ReplayFixture f;
      return reef::ClientNetManager::BestReplay{f.Bytes(), f.HashHex(), 42, 62};
    });
    engine::SecurePrefs::Default().SetInt(reef::ClientNetManager::kPendingReplayKey, 42);
    // Many more Prepares than tries; each sends what is still pending.
    for (int i = 0; i < 2 * reef::ClientNetManager::kReplayTries; ++i) {
      const bool pending = scene.net->PendingReplay() > 0;
      scene.net->SendPendingBest();
      if (pending) ++scene.started;
      ASSERT_TRUE(scene.Settle());
    }
    EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"102\""), c.sends);
    EXPECT_EQ(scene.net->PendingReplay(), 0);
    // The same best sent again (the ranking did not list it) brings no new upload.
    scene.net->Score(42, {});
    EXPECT_EQ(scene.net->PendingReplay(), 0);
  }
}

}  // namespace
