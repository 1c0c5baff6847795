// The ranking client end to end: against the real ranking server (a new best is accepted and
// ranked under the player's name, names with quotes survive, the busy panel covers requests)
// and against a server that misbehaves (every failure ends with the busy panel hidden and the
// callback not called, and no frame waits on the network).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "OnlineScene.h"
#include "TestServers.h"
#include "engine/core/Time.h"
#include "game/GameSystem.h"
#include "online/RankRes.h"
#include "ranking/RequestSigning.h"
#include "tests/support/FreePort.h"

namespace {

using onlinetest::MisbehavingServer;
using onlinetest::OnlineScene;
using Mode = MisbehavingServer::Mode;

TEST(RankingClient, Dictionary2JsonWritesOneLineOfStringValuesInOrder) {
  using reef::ClientNetManager;
  struct Case {
    ClientNetManager::OrderedMap map;
    const char* body;
  } cases[] = {
      {{}, "{}"},
      {{{"CMD", "101"}, {"userId", "abc"}}, R"({"CMD":"101","userId":"abc"})"},
      {{{"CMD", "100"}, {"userId", "u"}, {"nickName", "Ne\"mo\\"}, {"clearTime", "42"}},
       R"({"CMD":"100","userId":"u","nickName":"Ne\"mo\\","clearTime":"42"})"},
      {{{"nickName", "tab\there\nnew\x01"}}, R"({"nickName":"tab\there\nnew\u0001"})"},
      {{{"nickName", "물고기 / ☆"}}, R"({"nickName":"물고기 / ☆"})"},
  };
  for (const Case& c : cases) {
    const std::string body = ClientNetManager::Dictionary2Json(c.map);
    EXPECT_EQ(body, c.body);
    // A second parser has to accept the text too, which guards against an expected string that is
    // itself not valid JSON.
    EXPECT_TRUE(nlohmann::json::accept(body)) << body;
  }
}

// Each test gets its own ranking server and scene. Members are destroyed in reverse order, so the
// scene goes first and the server is still there while the scene is taken down; keep rankd
// declared above it.
class RankedGame : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so a server that did not start is reported
    // once, together with its log.
    ASSERT_TRUE(rankd.Ready()) << rankd.Log();
    scene.settings.Set("ranking.serverUrl", rankd.Url());
    scene.CountExchanges();
  }
  onlinetest::RankdServer rankd;
  OnlineScene scene;
};

TEST_F(RankedGame, ANewBestIsAcceptedOnceAndRankedUnderThePlayersName) {
  scene.settings.Set("player.nickName", "Nemo");
  ASSERT_TRUE(scene.SignIn());
  std::vector<std::string> replies;
  scene.net->Score(42, [&](const std::string& r) { replies.push_back(r); });
  // started is a running total for the whole test, not a count per step: 1 after the submission, 2
  // after the ranking request further down. It has to be brought up to date before Settle.
  scene.started = 1;
  ASSERT_TRUE(scene.Settle()) << rankd.Log();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], R"({"result":1})");
  // An accepted best is no longer pending, so a later Prepare has nothing to send.
  EXPECT_EQ(scene.net->PendingBest(), 0);

  std::optional<reef::RankRes> res;
  scene.net->Rank([&](const std::string& r) { res = reef::RankRes::CreateFromJSON(r); });
  scene.started = 2;
  ASSERT_TRUE(scene.Settle());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result, 1);
  ASSERT_EQ(res->topTen.size(), 1u);
  EXPECT_EQ(res->topTen[0].nickName, "Nemo");
  EXPECT_EQ(res->topTen[0].clearTime, 42);
  EXPECT_EQ(res->myRank.rank, 1);
  // Counts logged requests with command 100: the best went out once, and asking for the ranking
  // did not send it again.
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"100\""), 1);
}

TEST_F(RankedGame, ANameWithAQuotationMarkAndAReverseSolidusComesBackAsItWasSent) {
  scene.settings.Set("player.nickName", "Ne\"mo\\Fish");
  ASSERT_TRUE(scene.SignIn());
  // Submission and ranking request are started back to back and may overlap, hence the total of 2
  // exchanges and the second look at the ranking below when the first one came too early.
  scene.net->Score(17, {});
  std::optional<reef::RankRes> res;
  scene.net->Rank([&](const std::string& r) { res = reef::RankRes::CreateFromJSON(r); });
  scene.started = 2;
  ASSERT_TRUE(scene.Settle()) << rankd.Log();
  ASSERT_TRUE(res);
  // The ranking may have been read before or after the write; the name is what matters.
  if (res->myRank.rank == 0) {
    scene.net->Rank([&](const std::string& r) { res = reef::RankRes::CreateFromJSON(r); });
    scene.started = 3;
    ASSERT_TRUE(scene.Settle());
  }
  EXPECT_EQ(res->myRank.nickName, "Ne\"mo\\Fish");
  EXPECT_EQ(res->myRank.clearTime, 17);
}

TEST_F(RankedGame, TwoRankingRequestsInQuickSuccessionShareTheBusyPanel) {
  ASSERT_TRUE(scene.SignIn());
  int answered = 0;
  scene.net->Rank([&](const std::string&) { ++answered; });
  scene.net->Rank([&](const std::string&) { ++answered; });
  scene.started = 2;
  // Also stops once both exchanges have ended. If the panel was not seen by then, the next check
  // fails at once instead of the loop using up its time.
  ASSERT_TRUE(scene.RunUntil([&] { return scene.LoadingShown() || scene.ended == 2; }, 5));
  EXPECT_TRUE(scene.LoadingShown());
  ASSERT_TRUE(scene.Settle());
  EXPECT_EQ(answered, 2);
  // The panel is hidden only now that both answers are in, and neither exchange may have logged it
  // as missing.
  EXPECT_FALSE(scene.LoadingShown());
  EXPECT_EQ(OnlineScene::Count("no panel '_Loading'"), 0);
}

TEST_F(RankedGame, APendingBestIsSentAgainAtPrepareOnceTheServerIsBack) {
  // The working address is put aside and the setting pointed at a port where nothing listens, so
  // the first submission fails and the best stays pending.
  const std::string up = rankd.Url();
  scene.settings.Set("ranking.serverUrl", "http://127.0.0.1:" + std::to_string(reef::test::FreePort()) + onlinetest::kRankPath);
  ASSERT_TRUE(scene.SignIn());
  int called = 0;
  scene.net->Score(42, [&](const std::string&) { ++called; });
  scene.started = 1;
  ASSERT_TRUE(scene.Settle());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(scene.net->PendingBest(), 42);
  // A lower time does not replace the pending one; nothing is retried meanwhile.
  scene.net->KeepPendingBest(30);
  // Thirty frames without a Prepare: a retry driven by frames alone would show up as a second
  // logged request.
  for (int i = 0; i < 30; ++i) scene.Frame();
  EXPECT_EQ(scene.net->PendingBest(), 42);
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"100\""), 1);

  // The address is changed while the scene runs, and the resend raised by Prepare has to go to the
  // new one.
  scene.settings.Set("ranking.serverUrl", up);
  reef::GameSystem::OnPrepareState.Raise();
  scene.started = 2;
  ASSERT_TRUE(scene.Settle()) << rankd.Log();
  EXPECT_EQ(scene.net->PendingBest(), 0);
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"100\""), 2);
  std::optional<reef::RankRes> res;
  scene.net->Rank([&](const std::string& r) { res = reef::RankRes::CreateFromJSON(r); });
  scene.started = 3;
  ASSERT_TRUE(scene.Settle());
  ASSERT_TRUE(res);
  // The value that reached the ranking is the 42 that was pending, not the 30 offered in between.
  EXPECT_EQ(res->myRank.clearTime, 42);
  // Sent: the next Prepare sends nothing.
  reef::GameSystem::OnPrepareState.Raise();
  // A few frames give a resend the chance to start and be logged before the count is taken.
  for (int i = 0; i < 5; ++i) scene.Frame();
  EXPECT_EQ(OnlineScene::Count("Req {\"CMD\":\"100\""), 2);
}

// The server is not a member because each test picks its own mode. Being local to the test body,
// it is gone before the scene is, so the tests finish or abort their exchanges before they return.
class MisbehavingGame : public testing::Test {
 protected:
  void Use(MisbehavingServer& server) {
    scene.settings.Set("ranking.serverUrl", server.Url());
    scene.CountExchanges();
  }
  OnlineScene scene;
};

TEST_F(MisbehavingGame, NotSignedInNothingIsSentAndNothingCalledBack) {
  MisbehavingServer server(Mode::Json);
  Use(server);
  int called = 0;
  scene.net->Score(12, [&](const std::string&) { ++called; });
  scene.net->Rank([&](const std::string&) { ++called; });
  // There is no exchange to settle on, so a fixed number of frames gives an unwanted request time
  // to appear.
  for (int i = 0; i < 20; ++i) scene.Frame();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_EQ(OnlineScene::Count("Req "), 0);
  EXPECT_FALSE(scene.LoadingShown());
  EXPECT_EQ(scene.net->PendingBest(), 12);  // kept for when the player is signed in
}

TEST_F(MisbehavingGame, ASignedSubmissionCarriesTsAndSigAfterTheGameKeys) {
  MisbehavingServer server(Mode::Json);
  Use(server);
  scene.settings.Set("player.nickName", "Dory");
  ASSERT_TRUE(scene.SignIn());
  scene.net->Score(64, {});
  scene.started = 1;
  ASSERT_TRUE(scene.Settle());
  // The ordered variant keeps the keys as they were sent. The plain nlohmann::json object sorts
  // them by name, and the order check below would then say nothing about the body.
  const auto body = nlohmann::ordered_json::parse(server.LastBody());
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"CMD", "userId", "nickName", "clearTime", "ts", "sig"}));
  EXPECT_EQ(body["userId"], scene.gpg->PlayerId());
  EXPECT_TRUE(rankd::IsValidUserId(body["userId"].get<std::string>()));
  EXPECT_EQ(body["nickName"], "Dory");
  EXPECT_EQ(body["clearTime"], "64");
  // The signed text is rebuilt from the fields of the body itself: command, user id, name, time
  // and ts. Verify needs no other key, because the user id is the public key. A change to any of
  // these fields, or to their order in the signing string, breaks the match.
  EXPECT_TRUE(rankd::Verify(body["userId"].get<std::string>(),
                            rankd::SigningString("100", body["userId"].get<std::string>(), "Dory", "64",
                                                 body["ts"].get<std::string>()),
                            body["sig"].get<std::string>()));
}

TEST_F(MisbehavingGame, TheEditorSendsItsTestIdentityUnsigned) {
  MisbehavingServer server(Mode::Json);
  Use(server);
  scene.settings.Set("editor", true);
  scene.settings.Set("ranking.editor.userId", "EditorTest01");
  scene.settings.Set("ranking.editor.nickName", "Editor");
  // No sign-in comes first: in the editor the identity is read from the settings. Comparing the
  // whole body shows that no ts or sig follows the game keys, and that the nickname goes only with
  // command 100.
  scene.net->Rank({});
  scene.started = 1;
  ASSERT_TRUE(scene.Settle());
  EXPECT_EQ(server.LastBody(), R"({"CMD":"101","userId":"EditorTest01"})");
  scene.net->Score(5, {});
  scene.started = 2;
  ASSERT_TRUE(scene.Settle());
  EXPECT_EQ(server.LastBody(), R"({"CMD":"100","userId":"EditorTest01","nickName":"Editor","clearTime":"5"})");
}

TEST_F(MisbehavingGame, FailuresHideTheBusyPanelWithoutCallingBackAndNoFrameWaits) {
  // At a time scale of 0 game time stands still, so a counter on the game clock cannot reach its
  // limit. The silent and trickling cases therefore show that the real-time watch works on its
  // own, as it must while the game is paused.
  struct Case {
    Mode mode;
    float timeScale;  // 0: only the real-time watch can end a silent exchange
  } cases[] = {
      {Mode::Status500, 1}, {Mode::Reset, 1}, {Mode::Huge, 1}, {Mode::Silent, 0}, {Mode::Trickle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A scene for each case, so its count of exchanges starts from zero and started = 1 holds
    // every time round.
    OnlineScene s;
    MisbehavingServer server(c.mode);
    s.settings.Set("ranking.serverUrl", server.Url());
    s.settings.Set("ranking.timeoutSeconds", 0.5);
    s.CountExchanges();
    ASSERT_TRUE(s.SignIn());
    engine::Time::SetTimeScale(c.timeScale);
    int called = 0;
    s.net->Rank([&](const std::string&) { ++called; });
    s.started = 1;
    // Taken after signing in, so that only the frames of the exchange itself enter the comparison
    // below.
    const int before = s.frames;
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(called, 0);
    EXPECT_FALSE(s.LoadingShown());
    // Whatever went wrong, the failure is logged once in the same form, with the address and the
    // prefix that marks an error from the completion.
    EXPECT_EQ(OnlineScene::Count("[WebAsync] Error message while getting response from request '" + server.Url() + "': From callback, "), 1);
    bool warned = false;
    // rfind with position 0 is a starts-with test. The line must be a warning that begins with the
    // prefix, not one that merely contains it.
    for (const engine::LogLine& line : engine::Log::Captured())
      warned |= line.level == engine::LogLevel::Warning && line.text.rfind("From callback, ", 0) == 0;
    EXPECT_TRUE(warned);
    // This message belongs to the game-clock counter. Its absence shows that the exchange was
    // ended by the client's error or watch instead.
    EXPECT_EQ(OnlineScene::Count("WWW TimeOut Error!"), 0);
    // The exchange ran across frames: none of them waited for the answer (a silent server
    // takes half a second of wall clock to give up on).
    EXPECT_GT(s.frames - before, c.mode == Mode::Silent || c.mode == Mode::Trickle ? 20 : 1);
    // The time scale is global, so it is put back for the next case and for the tests that follow.
    engine::Time::SetTimeScale(1);
  }
}

TEST_F(MisbehavingGame, TheGameClockCounterGivesUpWithTheTimeOutMessage) {
  MisbehavingServer server(Mode::Silent);
  Use(server);
  scene.settings.Set("ranking.timeoutSeconds", 0.5);
  scene.settings.Set("ranking.timeoutSeconds", 2.0);
  ASSERT_TRUE(scene.SignIn());
  int called = 0;
  scene.net->Rank([&](const std::string&) { ++called; });
  scene.started = 1;
  // Frames of a quarter second of game time each: the counter passes two seconds long before
  // the real-time watch would.
  ASSERT_TRUE(scene.RunUntil([&] { return scene.ended == 1; }, 1.5, 0.25));
  // At 0.25 seconds a frame, eight frames bring the counter to the limit of 2.0 seconds. One
  // message is expected, and the callback stays uncalled as with any other failure.
  EXPECT_EQ(OnlineScene::Count("WWW TimeOut Error!"), 1);
  EXPECT_EQ(called, 0);
  ASSERT_TRUE(scene.Settle());
  EXPECT_FALSE(scene.LoadingShown());
  EXPECT_EQ(scene.net->Client().InFlight(), 0u);  // given up on: the request was aborted too
}

TEST_F(MisbehavingGame, RepliesThatAreNotARankingReachTheCallbackUnchanged) {
  MisbehavingServer server(Mode::NotJson);
  Use(server);
  ASSERT_TRUE(scene.SignIn());
  std::vector<std::string> replies;
  scene.net->Rank([&](const std::string& r) { replies.push_back(r); });
  scene.started = 1;
  ASSERT_TRUE(scene.Settle());
  // The same server changes its answer between the two exchanges. Both replies count as delivered
  // at this level: judging the text, or a result of 0, is left to the callback.
  server.SetMode(Mode::ResultZero);
  scene.net->Rank([&](const std::string& r) {
    replies.push_back(r);
    throw std::runtime_error("the panel's own failure");
  });
  scene.started = 2;
  ASSERT_TRUE(scene.Settle());
  // The second callback stores its reply before it throws, so both are present. The exception is
  // caught and logged once, and it must not keep the busy panel from being hidden.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], "<html><body>Service Unavailable</body></html>");
  EXPECT_FALSE(reef::RankRes::CreateFromJSON(replies[0]));
  EXPECT_EQ(replies[1], R"({"result":0})");
  EXPECT_FALSE(scene.LoadingShown());
  EXPECT_EQ(OnlineScene::Count("the panel's own failure"), 1);
}

}  // namespace

namespace {

TEST_F(MisbehavingGame, QuitAbortsWhatIsInFlightAndSendsNothingAfter) {
  MisbehavingServer server(Mode::Silent);
  Use(server);
  ASSERT_TRUE(scene.SignIn());
  int called = 0;
  scene.net->Rank([&](const std::string&) { ++called; });
  // Quitting is to meet a request that is really under way, so the test waits until the server has
  // received it.
  ASSERT_TRUE(scene.RunUntil([&] { return server.Requests() == 1; }, 5));
  EXPECT_EQ(scene.net->Client().InFlight(), 1u);
  scene.ui.engine.Quit();  // returns once the client's worker has stopped
  EXPECT_EQ(scene.net->Client().InFlight(), 0u);
  EXPECT_EQ(scene.net->Client().CreateRequest(server.Url()), nullptr);
  // An abort by quitting is a failure like the others: the callback is not called, so it cannot
  // touch a scene that is being taken down.
  EXPECT_EQ(called, 0);
}

}  // namespace
