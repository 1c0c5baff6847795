// The verified ranking: bests wait for their replay ("102") and reach "101" only once the
// verifier re-ran them; hostile uploads are refused by name; verifier failures refuse the replay,
// not the server; "103" serves a ranked player's run. The verifier here is a small script whose
// verdict each test writes; the real game's verifier is exercised by the end-to-end script.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "RankdTestSupport.h"
#include "ReplayFixture.h"
#include "server/ReplayCheck.h"
#include "server/StoreFactory.h"
#include "server/Verification.h"

namespace rankd::test {
namespace {

// The verdict that agrees with a default ReplayFixture: the tests claim 42 s for it and read 62
// points back. Change these numbers and the fixture's defaults together, or honest uploads are
// refused.
constexpr const char* kMatches = R"({"verdict":"matches","result":{"seconds":42,"points":62}})";

// A verifier that prints the line in `verdict` beside it (or runs it as shell when it starts
// with "run:"), so that a test can change its mind.
class FakeVerifier {
 public:
  // The script reads `verdict` afresh on every run, so Say() changes the answer of the next run
  // without a new binary or a restarted server. Each ofstream here is a temporary that closes at
  // its semicolon, so the script is complete on disk before anything can execute it.
  FakeVerifier() {
    std::ofstream(dir_ / "verify") << "#!/bin/sh\nv=$(cat \"$(dirname \"$0\")/verdict\")\n"
                                      "case \"$v\" in run:*) eval \"${v#run:}\";; *) printf '%s\\n' \"$v\";; esac\n";
    // ofstream creates files without execute permission, and the verifier is started as a program.
    chmod((dir_ / "verify").c_str(), 0755);
    Say(kMatches);
  }
  // Opening truncates, so the new line replaces the old verdict. Call it before the upload it
  // should decide: verification runs in the background and may start as soon as the upload is
  // answered.
  void Say(const std::string& line) { std::ofstream(dir_ / "verdict") << line; }
  std::string Binary() const { return dir_ / "verify"; }

 private:
  ScratchDir dir_;
};

// A verifying server without the HTTP layer. The members' order matters: the service uses the
// verification's ranking and the verification uses the store, so reverse destruction takes them
// down service first, with the directories and the verifier script last. When MakeStore gives
// nothing, the constructor returns early and `verification` and `service` stay null, which is why
// the parameterized tests check `store` before they send anything.
struct VerifiedSetup {
  // The bests (and so the replay store) on SQLite or on Redis.
  explicit VerifiedSetup(const std::string& kind = "sqlite", std::chrono::milliseconds deadline = std::chrono::seconds(20))
      : store(MakeStore(kind)) {
    if (!store) return;  // no redis-server here
    InitCrypto();
    VerifierOptions vo;
    vo.binary = verifier.Binary();
    vo.deadline = deadline;
    vo.memoryBytes = 0;
    std::string error;
    location = *ParseStoreLocation(store->location, data.Path().string(), &error);
    verification = std::make_unique<Verification>(*store->store, location, data.Path().string(), vo);
    ServiceOptions so;
    so.maxBodyBytes = 1024;
    service = std::make_unique<RankService>(*store->store, so, RankService::WallClock{},
                                            verification->ranking.get());
  }
  Reply Send(const std::string& body) { return service->Handle(body, "127.0.0.1"); }
  // Asks as a freshly generated player, who has no row of its own. That keeps `myRank` at its
  // empty form, so a test can compare the whole body with a fixed string.
  std::string Top() { return Send(RankBodyFor(GenerateKeyPair().UserId())).body; }
  // Dereferences the stored record, so the player must have had an upload accepted first; a claim
  // alone leaves no replay to look up.
  ReplayState StateOf(const KeyPair& k) { return verification->replays->Get(k.UserId())->state; }
  // An upload is answered "pending" before its verdict exists. Wait here before reading a state or
  // the ranking, or the test races the verifier.
  void Settle() { verification->ranking->WaitIdle(); }

  // Runs the operator's command against the same store and data directory, but not through this
  // server's own Verification object. What it changes reaches the running server through the
  // store.
  int Admin(const std::string& action) { return ReplayAdmin(action, store->location, data.Path().string()); }

  FakeVerifier verifier;
  ScratchDir data;
  std::unique_ptr<StoreUnderTest> store;
  StoreLocation location;
  std::unique_ptr<Verification> verification;
  std::unique_ptr<RankService> service;
};

// The request's hash, time and points come from the same fixture as the replay bytes, so the two
// agree and a refusal must have another cause. Give each request of one player a new `ts` near the
// present, as a used or distant one is refused; the tests count up from NowMillis().
std::string Upload(const KeyPair& k, const ReplayFixture& f, std::int64_t ts) {
  return SignedReplayBody(k, f.HashHex(), f.seconds, f.points, f.Bytes(), ts);
}

// A "102" whose replay text is signed as given (not encoded from bytes), by `signer` (k itself
// unless given).
std::string UploadText(const KeyPair& k, const std::string& hash, std::uint32_t time, std::uint32_t points,
                       const std::string& replayText, std::int64_t ts, const KeyPair* signer = nullptr) {
  // The body and the signing string share these texts. The signature therefore fits exactly what
  // is sent, even when the replay text is not valid base64url, and the request gets past the
  // signature check to the one under test.
  const std::string t = std::to_string(time), p = std::to_string(points), s = std::to_string(ts);
  return RequestBody({{"CMD", "102"}, {"userId", k.UserId()}, {"contentHash", hash}, {"clearTime", t},
                      {"points", p}, {"replay", replayText}, {"ts", s},
                      {"sig", Sign(signer ? *signer : k, ReplaySigningString(k.UserId(), hash, t, p, replayText, s))}});
}

// Parsing without exceptions gives a discarded value for bad JSON, which is not an object. Such a
// body, or one with no error, comes back whole, so a failed comparison prints what the server
// really said.
std::string Error(const std::string& body) {
  const auto j = nlohmann::json::parse(body, nullptr, false);
  return j.is_object() && j.contains("error") ? j["error"].get<std::string>() : body;
}

// The claims, replays and seeds live where the bests do: SQLite beside SQLite, Redis keys beside
// Redis (shared by every instance).
class VerifiedRankingOnEachStore : public testing::TestWithParam<std::string> {};
// The parameter becomes the test name's suffix, so a failure reads "sqlite" or "redis" instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Stores, VerifiedRankingOnEachStore, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// One player's story from claim to hidden row. The steps build on each other: k's requests carry
// t0 to t0 + 7 in order, and each claim has to beat the ranked best for its upload to get as far
// as the check being tested.
TEST_P(VerifiedRankingOnEachStore, ABestIsRankedOnlyOnceItsReplayVerifiesAndItsRunCanBeWatched) {
  VerifiedSetup s(GetParam());
  if (!s.store) GTEST_SKIP() << "redis-server is not installed";
  const KeyPair k = GenerateKeyPair();
  const std::int64_t t0 = NowMillis();
  // The submission succeeds, yet the time is just held: the ranking stays empty and "103" finds
  // nothing until a replay proves the claim.
  ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 42, t0)).body, R"({"result":1})");
  EXPECT_EQ(s.Top(), R"({"result":1,"topTen":[],"myRank":{"nickName":"","clearTime":0,"rank":0}})");
  EXPECT_EQ(s.Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}})).status, 404);

  ReplayFixture f;
  const Reply up = s.Send(Upload(k, f, t0 + 1));
  ASSERT_EQ(up.status, 200) << up.body;
  EXPECT_EQ(up.body, R"({"result":1,"state":"pending"})");
  s.Settle();
  EXPECT_EQ(s.StateOf(k), ReplayState::Verified);
  // The verified ranking's rows name their player and whether its run can be watched: a best
  // ranked before verification was switched on has no replay to serve.
  ASSERT_EQ(s.store->store->Submit({"old-player", "Old", 40, 0, t0}), SubmitOutcome::Improved);
  // Old's row was written straight to the store, past the service that holds claims, so it ranks
  // at once. The longer time wins: 42 comes before 40.
  const auto top = nlohmann::json::parse(s.Top());
  ASSERT_EQ(top["topTen"].size(), 2u) << top;
  EXPECT_EQ(top["topTen"][0], (nlohmann::json{{"nickName", "Nemo"}, {"clearTime", 42}, {"rank", 1},
                                               {"userId", k.UserId()}, {"replay", true}}));
  EXPECT_EQ(top["topTen"][1]["userId"], "old-player");
  EXPECT_EQ(top["topTen"][1]["replay"], false);
  // The comparison is exact: an asker without a row gets these three fields, with no `userId` or
  // `replay` beside them.
  EXPECT_EQ(top["myRank"], (nlohmann::json{{"nickName", ""}, {"clearTime", 0}, {"rank", 0}}));

  const Reply watch = s.Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}}));
  ASSERT_EQ(watch.status, 200) << watch.body;
  const auto j = nlohmann::json::parse(watch.body);
  EXPECT_EQ(j["nickName"], "Nemo");
  EXPECT_EQ(j["clearTime"], 42);
  EXPECT_EQ(j["points"], 62);
  EXPECT_EQ(Base64UrlDecode(j["replay"].get<std::string>()), f.Bytes());

  // A lower run later is not held, so its replay cannot replace the best one's.
  ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 30, t0 + 2)).body, R"({"result":1})");
  // This run has a seed of its own and the replay agrees with its request, so the missing claim is
  // what refuses it: 30 does not beat the ranked 42.
  ReplayFixture lower;
  lower.seed = 8;
  lower.seconds = 30;
  EXPECT_EQ(Error(s.Send(Upload(k, lower, t0 + 3)).body), "no claimed best of this time");
  EXPECT_EQ(s.Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}})).status, 200);

  // The same run again, by its player or by anyone else, is refused even with a fresh claim.
  ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 43, t0 + 4)).status, 200);
  // The claim of 43 beats 42 and is held, so the upload passes the claim check. Its bytes differ
  // from the first upload's through the new time, which shows that a run is recognised by its seed
  // and not by identical bytes.
  ReplayFixture again = f;
  again.seconds = 43;  // the same seed with a higher claim
  EXPECT_EQ(Error(s.Send(Upload(k, again, t0 + 5)).body), "replay already uploaded");
  // The thief claims 42 itself, so the upload is not turned away for want of a claim. Reusing t0
  // is fine, since used timestamps count per player.
  const KeyPair thief = GenerateKeyPair();
  ASSERT_EQ(s.Send(SubmitBody(thief, "Thief", 42, t0)).status, 200);
  const Reply stolen = s.Send(Upload(thief, f, t0 + 1));
  EXPECT_EQ(stolen.status, 409);
  EXPECT_EQ(Error(stolen.body), "replay of another player");
  // Waiting first gives a wrongly queued replay the time to be ranked; without it the check below
  // could pass too early.
  s.Settle();
  EXPECT_EQ(s.Top().find("Thief"), std::string::npos);

  // A new best's upload takes the place of the verified run (one replay a player): once it is
  // refused, the row that stays has no run to watch.
  ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 50, t0 + 6)).status, 200);
  // The verifier still says "matches", but with 42 s against the claimed 50. The verdict word is
  // not enough: the result must equal the claim too.
  ReplayFixture higher;
  higher.seed = 9;
  higher.seconds = 50;
  ASSERT_EQ(s.Send(Upload(k, higher, t0 + 7)).status, 200);  // the verifier's re-run gives 42 s
  s.Settle();
  EXPECT_EQ(s.StateOf(k), ReplayState::Refused);
  // The refused 50 never replaced the ranked 42. The flag turned false because the player's one
  // stored replay is now the refused upload.
  EXPECT_EQ(nlohmann::json::parse(s.Top())["topTen"][0], (nlohmann::json{{"nickName", "Nemo"}, {"clearTime", 42}, {"rank", 1},
                                                                        {"userId", k.UserId()}, {"replay", false}}));
  EXPECT_EQ(s.Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}})).status, 404);

  // A hidden player's run is not served.
  ASSERT_TRUE(s.store->store->SetHidden(k.UserId(), true));
  EXPECT_EQ(Error(s.Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}})).body), "no replay for this player");
}

// Covers both ways to claim falsely, with no replay and with one the re-run contradicts. The
// expected ranking is the exact empty answer, so a row from either player fails the test.
TEST_P(VerifiedRankingOnEachStore, AClaimWithoutAReplayOrWithAnUntrueOneNeverReachesTheRanking) {
  VerifiedSetup s(GetParam());
  if (!s.store) GTEST_SKIP() << "redis-server is not installed";
  const std::int64_t t0 = NowMillis();
  // 86,400 s with no replay at all.
  const KeyPair forger = GenerateKeyPair();
  // Even a full day is accepted as a submission. What keeps it out of the ranking is the hold, not
  // a limit on the time.
  ASSERT_EQ(s.Send(SubmitBody(forger, "Forger", 86400, t0)).status, 200);
  // A replay claiming more than its re-run gives.
  const KeyPair liar = GenerateKeyPair();
  ASSERT_EQ(s.Send(SubmitBody(liar, "Liar", 42, t0)).status, 200);
  s.verifier.Say(R"({"verdict":"differs","difference":"frame 2999: expected crash","result":{"seconds":41,"points":60}})");
  ASSERT_EQ(s.Send(Upload(liar, ReplayFixture(), t0 + 1)).status, 200);
  s.Settle();
  EXPECT_EQ(s.StateOf(liar), ReplayState::Refused);
  EXPECT_EQ(s.Top(), R"({"result":1,"topTen":[],"myRank":{"nickName":"","clearTime":0,"rank":0}})");
  // One entry, not two: the forger never uploaded, so there is no replay of his to refuse. The
  // stored reason joins a fixed opening to the verifier's own `difference` text.
  const auto refused = s.verification->replays->List(ReplayState::Refused);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].reason, "the re-run differs: frame 2999: expected crash");
  // The operator's list says whose and why.
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.Admin("refused"), 0);
  // The whole captured output parses as one JSON object because just one replay is refused; a
  // second one would break this parse.
  const auto line = nlohmann::json::parse(testing::internal::GetCapturedStdout());
  EXPECT_EQ(line["userId"], liar.UserId());
  EXPECT_EQ(line["nickName"], "Liar");
  EXPECT_EQ(line["clearTime"], 42);
  EXPECT_EQ(line["reason"], "the re-run differs: frame 2999: expected crash");
}

// Two servers on one Redis: a claim held by one is verified through the other, its row and run
// are served by both, and a seed taken through one is taken for both.
TEST(VerifiedRanking, InstancesOnOneRedisShareClaimsReplaysAndSeeds) {
  auto store = MakeStore("redis");
  if (!store) GTEST_SKIP() << "redis-server is not installed";
  InitCrypto();
  FakeVerifier verifier;
  // Declared in order of dependence, like VerifiedSetup: the service and the verification are
  // destroyed before the store connection they use. Each instance has its own data directory, so
  // whatever they share has to travel through Redis.
  struct Instance {
    ScratchDir data;
    std::unique_ptr<RankStore> bests;
    std::unique_ptr<Verification> verification;
    std::unique_ptr<RankService> service;
    Reply Send(const std::string& body) { return service->Handle(body, "127.0.0.1"); }
  };
  std::vector<std::unique_ptr<Instance>> instances;
  for (int i = 0; i < 2; ++i) {
    auto in = std::make_unique<Instance>();
    VerifierOptions vo;
    vo.binary = verifier.Binary();
    vo.memoryBytes = 0;
    std::string error;
    // Each server opens its own connection to the one Redis. `bests` must be set before the next
    // two lines, which dereference it.
    in->bests = store->Reopen();
    in->verification = std::make_unique<Verification>(
        *in->bests, *ParseStoreLocation(store->location, in->data.Path().string(), &error), in->data.Path().string(), vo);
    in->service = std::make_unique<RankService>(*in->bests, ServiceOptions{}, RankService::WallClock{},
                                                in->verification->ranking.get());
    instances.push_back(std::move(in));
  }
  Instance& a = *instances[0];
  Instance& b = *instances[1];
  const KeyPair k = GenerateKeyPair();
  const std::int64_t t0 = NowMillis();
  ReplayFixture f;
  ASSERT_EQ(a.Send(SubmitBody(k, "Nemo", 42, t0)).status, 200);
  ASSERT_EQ(b.Send(Upload(k, f, t0 + 1)).status, 200);
  // b took the upload, so b's queue is the one to wait for. The state is then read through a,
  // which never saw the replay.
  b.verification->ranking->WaitIdle();
  EXPECT_EQ(a.verification->replays->Get(k.UserId())->state, ReplayState::Verified);
  for (Instance* in : {&a, &b}) {
    const auto top = nlohmann::json::parse(in->Send(RankBodyFor(GenerateKeyPair().UserId())).body);
    ASSERT_EQ(top["topTen"].size(), 1u) << top;
    EXPECT_EQ(top["topTen"][0]["replay"], true) << top;
    EXPECT_EQ(in->Send(RequestBody({{"CMD", "103"}, {"userId", k.UserId()}})).status, 200);
  }
  // The run went in through b and the copy arrives at a, so a can recognise the seed just by what
  // b left in Redis.
  const KeyPair thief = GenerateKeyPair();
  ASSERT_EQ(a.Send(SubmitBody(thief, "Thief", 42, t0)).status, 200);
  EXPECT_EQ(Error(a.Send(Upload(thief, f, t0 + 1)).body), "replay of another player");
}

// Separates Refused, where the replay is at fault, from Unverifiable, where the verifier does not
// suit it and a later requeue can still succeed. A crash, a hang or bad output counts against the
// replay; another build, exit 127 (the shell's code for a command not found) and exit 2 do not.
TEST(VerifiedRanking, WhatTheVerifierSaysOrFailsToSayDecidesTheReplayNeverTheServer) {
  struct Case {
    const char* name;
    std::string verdict;
    ReplayState state;
    const char* reason;  // start of the stored reason
  };
  // The "run:" cases act on the started process itself: `$$` is the script's own shell, and `exec`
  // replaces that shell with sleep, so stopping the process at the deadline leaves no child
  // behind.
  const std::vector<Case> cases{
      {"re-run to another time", R"({"verdict":"matches","result":{"seconds":41,"points":62}})",
       ReplayState::Refused, "re-run gives 41 s and 62 points"},
      {"refused by the reader", R"({"verdict":"refused","reason":"frame 7: steering out of range"})",
       ReplayState::Refused, "frame 7: steering out of range"},
      {"another build", R"({"verdict":"refused","reason":"recorded by build 11, this is build 22"})",
       ReplayState::Unverifiable, "recorded by build 11"},
      {"crash", "run:kill -SEGV $$", ReplayState::Refused, "the verifier crashed (signal 11)"},
      {"hang", "run:exec sleep 30", ReplayState::Refused, "the verifier took longer than"},
      {"nonsense", "run:echo '{not json'; exit 3", ReplayState::Refused, "the verifier failed (exit 3)"},
      {"missing binary", "run:exit 127", ReplayState::Unverifiable, "cannot run the verifier"},
      {"a build without --verify", "run:echo 'unknown option --verify' >&2; exit 2", ReplayState::Unverifiable,
       "the verifier refused its command line"},
  };
  for (const Case& c : cases) {
    // A fresh setup for each case, so no claim, seed or verdict carries over. The deadline of 1.5
    // s ends the 30 s hang soon while leaving the other scripts time to answer.
    VerifiedSetup s("sqlite", std::chrono::milliseconds(1500));
    s.verifier.Say(c.verdict);
    const KeyPair k = GenerateKeyPair();
    const std::int64_t t0 = NowMillis();
    ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 42, t0)).status, 200);
    ASSERT_EQ(s.Send(Upload(k, ReplayFixture(), t0 + 1)).status, 200) << c.name;
    s.Settle();
    const auto r = s.verification->replays->Get(k.UserId());
    EXPECT_EQ(r->state, c.state) << c.name;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The rest of a reason may hold details the table does not pin down.
    EXPECT_EQ(r->reason.rfind(c.reason, 0), 0u) << c.name << ": " << r->reason;
    EXPECT_EQ(s.Top().find("Nemo"), std::string::npos) << c.name;
    EXPECT_EQ(s.Send(RankBodyFor(k.UserId())).status, 200) << c.name;  // and the server serves on
  }
}

// A wrong path makes the constructor throw, so the operator learns of it at start-up and not from
// players' replays piling up unverified.
TEST(VerifiedRanking, AVerifierThatCannotRunStopsTheStartNotTheFirstReplay) {
  auto store = MakeStore("sqlite");
  ScratchDir data;
  VerifierOptions vo;
  vo.binary = data / "no-such-game";
  EXPECT_THROW(Verification(*store->store, StoreLocation{}, data.Path().string(), vo), std::runtime_error);
}

// The player uploads once. The requeue runs the stored replay again, so a player need not return
// after the operator installs the right build.
TEST_P(VerifiedRankingOnEachStore, AnUnverifiableReplayIsRankedOnceTheOperatorRequeuesItForTheRightBuild) {
  VerifiedSetup s(GetParam());
  if (!s.store) GTEST_SKIP() << "redis-server is not installed";
  s.verifier.Say(R"({"verdict":"refused","reason":"recorded by build 11, this is build 22"})");
  const KeyPair k = GenerateKeyPair();
  const std::int64_t t0 = NowMillis();
  ASSERT_EQ(s.Send(SubmitBody(k, "Nemo", 42, t0)).status, 200);
  ASSERT_EQ(s.Send(Upload(k, ReplayFixture(), t0 + 1)).status, 200);
  s.Settle();
  ASSERT_EQ(s.StateOf(k), ReplayState::Unverifiable);
  s.verifier.Say(kMatches);  // the matching build is deployed
  testing::internal::CaptureStdout();
  EXPECT_EQ(s.Admin("requeue"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 replay(s) queued again\n");
  // The requeue happens in the store, behind the running server's back, so its queue may still
  // look idle. Poll for the row first, then let the worker finish before reading the state.
  EXPECT_TRUE(Eventually([&] { return s.Top().find("Nemo") != std::string::npos; }));
  s.Settle();
  EXPECT_EQ(s.StateOf(k), ReplayState::Verified);
}

// Goes through real HTTP, because two body limits work together: the HTTP layer admits bodies as
// large as a replay needs, while the service holds other commands to 1,024 bytes.
TEST(VerifiedRanking, HostileUploadsAreAnsweredWithNamedErrors) {
  VerifiedSetup s;
  HttpOptions http = TestHttpOptions();
  http.maxBodyBytes = kMaxReplayBodyBytes;
  ServiceOptions so;
  so.maxBodyBytes = 1024;
  LiveServer live(*s.store->store, so, {}, http, s.verification->ranking.get());
  const KeyPair k = GenerateKeyPair();
  const std::int64_t t0 = NowMillis();
  // The 42 s claim must exist first, or the good upload near the end of the table would fail for
  // want of one.
  ASSERT_EQ(Post(live.Port(), SubmitBody(k, "Nemo", 42, t0)).status, 200);
  ReplayFixture f;
  ReplayFixture bomb;
  // 10 MiB of padding that packs small: the body fits the size limit, hence 400 and not 413, and
  // the refusal comes while inflating.
  bomb.padding = 10u << 20;
  ReplayFixture otherHash;
  otherHash.hash.fill(0x22);
  const std::string good = Base64UrlEncode(f.Bytes());
  const KeyPair other = GenerateKeyPair();
  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* error;
  };
  // The order matters. The accepted upload stands after the refused ones, since it takes the seed,
  // and the last case repeats its body to hit the used `ts`. The spaces inserted after the opening
  // brace keep that JSON valid, so its size alone refuses it. The 41 s replay agrees with its own
  // request, which leaves the missing claim as the fault.
  const std::vector<Case> cases{
      {"oversized", UploadText(k, f.HashHex(), 42, 62, std::string(70'000, 'A'), t0 + 1), 413, "body too large"},
      {"a large body of another command",
       RankBodyFor(k.UserId()).insert(1, std::string(2000, ' ')), 413, "body too large"},
      {"not base64url", UploadText(k, f.HashHex(), 42, 62, "abc+/=", t0 + 2), 400, "replay is not base64url"},
      {"not a replay", UploadText(k, f.HashHex(), 42, 62, Base64UrlEncode("hello"), t0 + 3), 400, "replay refused"},
      {"inflates past the limit", Upload(k, bomb, t0 + 4), 400, "replay refused"},
      {"hash of another build than it names", UploadText(k, f.HashHex(), 42, 62, Base64UrlEncode(otherHash.Bytes()), t0 + 5),
       400, "replay does not match the request"},
      {"a result the replay does not hold", UploadText(k, f.HashHex(), 43, 62, good, t0 + 6), 400,
       "replay does not match the request"},
      {"signed by someone else", UploadText(k, f.HashHex(), 42, 62, good, t0 + 7, &other), 401, "bad signature"},
      {"ts far from now", UploadText(k, f.HashHex(), 42, 62, good, t0 - 600'000), 401, "ts too far from server time"},
      {"unsigned", RequestBody({{"CMD", "102"}, {"userId", k.UserId()}, {"contentHash", f.HashHex()},
                                {"clearTime", "42"}, {"points", "62"}, {"replay", good}}), 400, "missing key"},
      {"a time never claimed", UploadText(k, f.HashHex(), 41, 62, Base64UrlEncode([] { ReplayFixture g; g.seconds = 41; return g.Bytes(); }()), t0 + 8),
       409, "no claimed best of this time"},
      {"accepted", UploadText(k, f.HashHex(), 42, 62, good, t0 + 9), 200, ""},
      {"the same body again", UploadText(k, f.HashHex(), 42, 62, good, t0 + 9), 401, "ts already used"},
  };
  for (const Case& c : cases) {
    const HttpResult r = Post(live.Port(), c.body);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    // The accepted case has an empty error text, so just its status is checked.
    if (*c.error) {
      EXPECT_EQ(Error(r.body), c.error) << c.name;
    }
  }
  // The accepted upload may still be with the verifier; let it finish before the live server and
  // the setup go away.
  s.Settle();
}

}  // namespace
}  // namespace rankd::test
