// The wire protocol against a real HTTP server on a loopback port, for both stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "RankdTestSupport.h"
#include "engine/core/Log.h"

namespace rankd::test {
namespace {

using json = nlohmann::ordered_json;

// Drives the wire protocol end to end: signed or deliberately broken bodies go over a loopback
// port, and the status and the reply text are compared with what a client should see. The fixture
// builds a store and then a server on it, and the parameter picks SQLite or Redis. Tests that need
// tighter budgets or other HTTP options start a second server on the same store, so what one
// accepts is visible through the other. A player's submissions need rising ts values, which is why
// tests take the clock once and add small offsets. The outage tests at the end stand outside the
// fixture, because each breaks one particular store.
class ProtocolTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    InitCrypto();
    store_ = MakeStore(GetParam());
    // GTEST_SKIP leaves SetUp here and googletest then does not run the test body, so no test
    // meets the null server_.
    if (!store_) GTEST_SKIP() << "redis-server is not installed";
    ServiceOptions o;
    // The bound that the "over-max clearTime" case steps over by one: 86401 is refused.
    o.limits.maxClearTime = 86400;
    // All the requests come from one loopback address, often under one key. Budgets this large for
    // one second keep 429 out of tests that are about something else.
    o.perAddress = RateLimit{100000, 1};
    o.perPlayer = RateLimit{1000, 1};
    server_ = std::make_unique<LiveServer>(*store_->store, o);
  }
  HttpResult Send(const std::string& body) { return Post(server_->Port(), body); }
  // Asks over HTTP, not from the store, so it spends from the address budget and counts as one
  // "101" request in the metrics.
  json Rank(const KeyPair& k) { return json::parse(Send(RankBodyFor(k.UserId())).body); }

  // Declared before server_ on purpose: members are destroyed in reverse order, so the server goes
  // while the store it was built on still exists.
  std::unique_ptr<StoreUnderTest> store_;
  std::unique_ptr<LiveServer> server_;
};

// Compares whole reply bodies, so key order and spacing are part of the contract. Alpha's 30 and
// 40 after a first 40 are accepted with 200 but improve nothing, which is why the ranking still
// says "Alpha" and not "Renamed". The later 60 passes Bravo's 55, and topTen stays at two because
// a player holds one row, not one per submission.
TEST_P(ProtocolTest, SubmitThenRankAnswersTheReplyFormat) {
  const KeyPair a = GenerateKeyPair();
  const KeyPair b = GenerateKeyPair();
  const std::int64_t now = NowMillis();
  EXPECT_EQ(Send(SubmitBody(a, "Alpha", 40, now)).body, R"({"result":1})");
  EXPECT_EQ(Send(SubmitBody(b, "Bravo", 55, now + 1)).body, R"({"result":1})");
  // Lower and equal times change nothing; a higher one replaces the best.
  EXPECT_EQ(Send(SubmitBody(a, "Renamed", 30, now + 2)).status, 200);
  EXPECT_EQ(Send(SubmitBody(a, "Renamed", 40, now + 3)).status, 200);
  // This key never submits. Its rank request still succeeds and gets the empty entry: no name,
  // time 0, rank 0.
  const KeyPair c = GenerateKeyPair();

  const HttpResult r = Send(RankBodyFor(a.UserId()));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body,
            R"({"result":1,"topTen":[{"nickName":"Bravo","clearTime":55,"rank":1},)"
            R"({"nickName":"Alpha","clearTime":40,"rank":2}],)"
            R"("myRank":{"nickName":"Alpha","clearTime":40,"rank":2}})");
  EXPECT_EQ(Rank(c)["myRank"], json::parse(R"({"nickName":"","clearTime":0,"rank":0})"));

  EXPECT_EQ(Send(SubmitBody(a, "Alpha", 60, now + 4)).status, 200);
  EXPECT_EQ(Rank(a)["myRank"]["rank"], 1);
  EXPECT_EQ(Rank(a)["topTen"].size(), 2u);
}

// A name passes through JSON escaping, the signed string, the store and escaping again in the
// reply, and must come out byte for byte. The quote, the backslash and the JSON look-alike would
// show a missing or doubled escape. The 24 z's are the longest plain name accepted; the refusal
// cases below show 25 failing.
TEST_P(ProtocolTest, NickNamesRoundTripExactly) {
  const std::vector<std::string> names{"a\"quote", "back\\slash", "\xF0\x9F\x90\x9F fish",
                                       "\xEB\xAC\xBC\xEA\xB3\xA0\xEA\xB8\xB0", "{\"x\":1}",
                                       std::string(24, 'z')};
  std::int64_t ts = NowMillis();
  for (const std::string& name : names) {
    const KeyPair k = GenerateKeyPair();
    ASSERT_EQ(Send(SubmitBody(k, name, 10, ++ts)).status, 200) << name;
    EXPECT_EQ(Rank(k)["myRank"]["nickName"].get<std::string>(), name);
  }
}

// Thirteen players get 100 to 112, so the ten best run from 112 down to 103. The asking player has
// 100: it is outside the list, yet myRank must still give its true place, 13.
TEST_P(ProtocolTest, TopTenHoldsTenBestInOrder) {
  std::int64_t ts = NowMillis();
  std::vector<KeyPair> keys;
  for (int i = 0; i < 13; ++i) {
    keys.push_back(GenerateKeyPair());
    ASSERT_EQ(Send(SubmitBody(keys.back(), "p" + std::to_string(i), 100 + i, ++ts)).status, 200);
  }
  const json r = Rank(keys[0]);
  ASSERT_EQ(r["topTen"].size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(r["topTen"][i]["rank"], i + 1);
    EXPECT_EQ(r["topTen"][i]["clearTime"], 112 - i);
  }
  EXPECT_EQ(r["myRank"]["rank"], 13);
}

// The body is a function, not a string, because a signed body depends on the key and the clock,
// and the loop makes both afresh for each case.
struct BadCase {
  const char* name;
  std::function<std::string(const KeyPair&, std::int64_t now)> body;
  int status;
  const char* error;
};

// Builds a signed request from plain strings, so a time such as "1e3" or a ts such as "soon" can
// be sent with a signature that matches it. The refusal then comes from the bad field and not from
// the signature. A non-empty sigOver signs that time instead of the one sent, which is how the
// mismatch case is made.
std::string Raw(const KeyPair& k, const std::string& cmd, const std::string& nick,
                const std::string& time, const std::string& ts, const std::string& sigOver = "") {
  const std::string sig =
      Sign(k, SigningString(cmd, k.UserId(), nick, sigOver.empty() ? time : sigOver, ts));
  return RequestBody({{"CMD", cmd},
                      {"userId", k.UserId()},
                      {"nickName", nick},
                      {"clearTime", time},
                      {"ts", ts},
                      {"sig", sig}});
}

// Pins the reason as well as the status, since many cases share 400 and only the error text shows
// which check fired. Bodies that a JSON builder would not produce, such as a duplicate key or text
// after a NUL, are written by hand.
TEST_P(ProtocolTest, RefusesBadRequestsWithReasonAndStatus) {
  const std::vector<BadCase> cases{
      {"malformed json", [](auto&, auto) { return std::string(R"({"CMD":"101",)"); }, 400,
       "malformed JSON"},
      {"not an object", [](auto&, auto) { return std::string(R"(["101"])"); }, 400,
       "body is not a JSON object"},
      {"empty body", [](auto&, auto) { return std::string(); }, 400, "malformed JSON"},
      {"number value",
       [](const KeyPair& k, auto) {
         return R"({"CMD":101,"userId":")" + k.UserId() + R"("})";
       },
       400, "every value must be a string"},
      {"nested object",
       [](const KeyPair& k, auto) {
         return R"({"CMD":"101","userId":{"id":")" + k.UserId() + R"("}})";
       },
       400, "every value must be a string"},
      {"duplicate key",
       [](const KeyPair& k, auto) {
         // The second CMD differs from the first, so taking either one would change the meaning of
         // the request. It is refused as a whole.
         return R"({"CMD":"101","userId":")" + k.UserId() + R"(","CMD":"100"})";
       },
       400, "duplicate key"},
      {"missing userId", [](auto&, auto) { return std::string(R"({"CMD":"101"})"); }, 400,
       "missing key"},
      {"missing clearTime",
       [](const KeyPair& k, auto now) {
         // The signature "x" is worthless too, but the reply must name the missing key: presence
         // is reported ahead of the signature.
         return RequestBody({{"CMD", "100"}, {"userId", k.UserId()}, {"nickName", "n"},
                             {"ts", std::to_string(now)}, {"sig", "x"}});
       },
       400, "missing key"},
      {"unsigned submit",
       [](const KeyPair& k, auto) {
         return RequestBody(
             {{"CMD", "100"}, {"userId", k.UserId()}, {"nickName", "n"}, {"clearTime", "5"}});
       },
       400, "missing key"},
      {"unknown CMD",
       [](const KeyPair& k, auto) { return RequestBody({{"CMD", "104"}, {"userId", k.UserId()}}); },
       400, "unknown CMD"},
      {"unknown key",
       [](const KeyPair& k, auto) {
         return RequestBody({{"CMD", "101"}, {"userId", k.UserId()}, {"admin", "1"}});
       },
       400, "unknown key"},
      {"userId not a key",
       [](auto&, auto) { return RequestBody({{"CMD", "101"}, {"userId", "player-1"}}); }, 400,
       "invalid userId"},
      {"negative clearTime", [](const KeyPair& k, auto now) {
         return Raw(k, "100", "n", "-5", std::to_string(now)); }, 400, "invalid clearTime"},
      {"non-digit clearTime", [](const KeyPair& k, auto now) {
         return Raw(k, "100", "n", "1e3", std::to_string(now)); }, 400, "invalid clearTime"},
      {"over-max clearTime", [](const KeyPair& k, auto now) {
         return Raw(k, "100", "n", "86401", std::to_string(now)); }, 400, "invalid clearTime"},
      {"huge clearTime", [](const KeyPair& k, auto now) {
         // Twenty digits do not fit in 64 bits, so a parser that wraps round could end up with a
         // small, acceptable number. The value must be refused, not reduced.
         return Raw(k, "100", "n", "99999999999999999999", std::to_string(now)); }, 400,
       "invalid clearTime"},
      {"empty nickName", [](const KeyPair& k, auto now) {
         return Raw(k, "100", "", "5", std::to_string(now)); }, 400, "invalid nickName"},
      {"25-character nickName", [](const KeyPair& k, auto now) {
         return Raw(k, "100", std::string(25, 'a'), "5", std::to_string(now)); }, 400,
       "invalid nickName"},
      {"control character in nickName", [](const KeyPair& k, auto now) {
         return Raw(k, "100", "a\nb", "5", std::to_string(now)); }, 400, "invalid nickName"},
      {"24 zero-width spaces as nickName",
       [](const KeyPair& k, auto now) {
         // Each of these characters takes three bytes, so the name is 72 bytes but only 24
         // characters. It is within the length limit, and the refusal has to come from what the
         // characters are.
         std::string nick;
         for (int i = 0; i < 24; ++i) nick += "\xE2\x80\x8B";
         return Raw(k, "100", nick, "5", std::to_string(now));
       },
       400, "invalid nickName"},
      {"right-to-left override in nickName", [](const KeyPair& k, auto now) {
         // The literal is split because a hex escape takes in all the hex digits that follow it:
         // without the gap the "e" of "evil" would become part of the last escape.
         return Raw(k, "100", "\xE2\x80\xAE" "evil", "5", std::to_string(now)); }, 400,
       "invalid nickName"},
      {"trailing NUL and garbage",
       [](const KeyPair& k, auto) { return RankBodyFor(k.UserId()) + std::string("\0junk", 5); },
       400, "malformed JSON"},
      {"bad ts", [](const KeyPair& k, auto) { return Raw(k, "100", "n", "5", "soon"); }, 400,
       "invalid ts"},
      {"signature over another time", [](const KeyPair& k, auto now) {
         // Sends 5000 with a signature made over 50, as if a genuine body had its time raised
         // afterwards.
         return Raw(k, "100", "n", "5000", std::to_string(now), "50"); }, 401, "bad signature"},
      {"signature by another key",
       [](const KeyPair& k, auto now) {
         // The signature is well formed and covers exactly the fields sent, userId included, but
         // another key made it. It must be checked against the key named in userId.
         const KeyPair other = GenerateKeyPair();
         const std::string ts = std::to_string(now);
         return RequestBody({{"CMD", "100"}, {"userId", k.UserId()}, {"nickName", "n"},
                             {"clearTime", "5"}, {"ts", ts},
                             {"sig", Sign(other, SigningString("100", k.UserId(), "n", "5", ts))}});
       },
       401, "bad signature"},
      {"stale ts", [](const KeyPair& k, auto now) {
         // The signature is good and the key is new, so only the distance from the server's clock,
         // 301 s, can cause the refusal.
         return SubmitBody(k, "n", 5, now - 301'000); }, 401, "ts too far from server time"},
      {"future ts", [](const KeyPair& k, auto now) {
         // A ts ahead of the clock is refused like one behind it. The server's clock moves on
         // while the request travels, so the gap it sees is slightly under 301 s.
         return SubmitBody(k, "n", 5, now + 301'000); }, 401, "ts too far from server time"},
  };
  for (const BadCase& c : cases) {
    // A new key for each case keeps the cases apart: the rank check at the end of the loop can
    // only find an entry that this very body stored.
    const KeyPair k = GenerateKeyPair();
    const HttpResult r = Send(c.body(k, NowMillis()));
    EXPECT_EQ(r.status, c.status) << c.name;
    // ordered_json keeps keys in the order given, so dump() writes "result" before "error" and the
    // comparison with the reply text is exact.
    EXPECT_EQ(r.body, json({{"result", 0}, {"error", c.error}}).dump()) << c.name;
    EXPECT_EQ(Rank(k)["myRank"]["rank"], 0) << c.name << " must store nothing";
  }
}

// The rule is that a player's ts must be greater than the last one accepted; equal is not enough.
// After now, both now - 1 and now itself are refused, even with a better time. The accepted 5 at
// now + 10 leaves the best at 10 but moves the mark, so now + 5 fails and now + 11 passes.
TEST_P(ProtocolTest, ReplayedTsIsRefusedAndChangesNothing) {
  const KeyPair k = GenerateKeyPair();
  const std::int64_t now = NowMillis();
  const std::string first = SubmitBody(k, "n", 10, now);
  ASSERT_EQ(Send(first).status, 200);
  EXPECT_EQ(Send(first).status, 401);                             // the same request again
  EXPECT_EQ(Send(SubmitBody(k, "n", 99, now - 1)).status, 401);  // older ts, better time
  EXPECT_EQ(Send(SubmitBody(k, "n", 99, now)).body,
            json({{"result", 0}, {"error", "ts already used"}}).dump());
  EXPECT_EQ(Rank(k)["myRank"]["clearTime"], 10);
  // A non-improving submission still moves the last ts on.
  ASSERT_EQ(Send(SubmitBody(k, "n", 5, now + 10)).status, 200);
  EXPECT_EQ(Send(SubmitBody(k, "n", 50, now + 5)).status, 401);
  EXPECT_EQ(Send(SubmitBody(k, "n", 50, now + 11)).status, 200);
  EXPECT_EQ(Rank(k)["myRank"]["clearTime"], 50);
}

// Deleting removes the entry but must leave the last ts behind. Otherwise anyone holding the old
// body could send it again and bring the 500 back. A body with now + 1 is accepted, and its 20
// becomes the best because the deleted 500 no longer counts.
TEST_P(ProtocolTest, ADeletedPlayerStaysDeletedForItsOldBodies) {
  const KeyPair k = GenerateKeyPair();
  const std::int64_t now = NowMillis();
  const std::string captured = SubmitBody(k, "Cheat", 500, now);
  ASSERT_EQ(Send(captured).status, 200);
  ASSERT_TRUE(store_->store->Delete(k.UserId()));
  const HttpResult replay = Send(captured);
  EXPECT_EQ(replay.status, 401);
  EXPECT_EQ(replay.body, json({{"result", 0}, {"error", "ts already used"}}).dump());
  EXPECT_EQ(Rank(k)["myRank"]["rank"], 0);
  EXPECT_TRUE(Rank(k)["topTen"].empty());
  // The player itself may start again with a new body.
  EXPECT_EQ(Send(SubmitBody(k, "Fair", 20, now + 1)).status, 200);
  EXPECT_EQ(Rank(k)["myRank"]["clearTime"], 20);
}

// An unknown path gives 404, while a known path with the wrong method gives 405, /healthz
// included. The 1025 spaces would be malformed JSON if parsed, so the 413 shows that size is
// judged ahead of content.
TEST_P(ProtocolTest, TransportErrors) {
  const KeyPair k = GenerateKeyPair();
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
    const char* error;
  };
  const std::vector<Case> cases{
      {"POST", "/reefDash/other.php", RankBodyFor(k.UserId()), 404, "not found"},
      {"POST", "/", RankBodyFor(k.UserId()), 404, "not found"},
      {"GET", kRankPath, "", 405, "method not allowed"},
      {"PUT", kRankPath, RankBodyFor(k.UserId()), 405, "method not allowed"},
      {"DELETE", kRankPath, "", 405, "method not allowed"},
      {"TRACE", kRankPath, "", 405, "method not allowed"},
      {"POST", "/healthz", "", 405, "method not allowed"},
      {"POST", kRankPath, std::string(1025, ' '), 413, "body too large"},
  };
  for (const Case& c : cases) {
    const HttpResult r = Post(server_->Port(), c.body, c.path, c.method);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(r.body, json({{"result", 0}, {"error", c.error}}).dump()) << c.method << " " << c.path;
  }
  // A body of exactly the limit is read and judged on its content.
  std::string body = RankBodyFor(k.UserId());
  // JSON allows trailing white space, so padding brings a valid request to exactly 1024 bytes. The
  // unpadded body must not be longer than that, since the unsigned subtraction would wrap to a
  // huge count.
  body.append(1024 - body.size(), ' ');
  EXPECT_EQ(Send(body).status, 200);
}

// The fixture's server is new for this test, so the counters can be checked for exact values: one
// submission, one ranking and one malformed body. A further request through Rank() would turn the
// expected 1 for "101" into 2.
TEST_P(ProtocolTest, HealthAndMetrics) {
  EXPECT_EQ(Post(server_->Port(), "", "/healthz", "GET").status, 200);
  const KeyPair k = GenerateKeyPair();
  ASSERT_EQ(Send(SubmitBody(k, "n", 10, NowMillis())).status, 200);
  ASSERT_EQ(Send(RankBodyFor(k.UserId())).status, 200);
  ASSERT_EQ(Send("{").status, 400);
  // The player count is the store's last check (Redis: once a second), so it may lag a moment.
  HttpResult m;
  // Each try overwrites m, and the checks below read that same last scrape. The wait covers the
  // two values that may lag: the player count and the reply timing.
  EXPECT_TRUE(Eventually([&] {
    m = Post(server_->Http().AdminPort(), "", "/metrics", "GET");
    // A reply is counted once its write has completed, a moment after the client has it.
    return m.body.find("rankd_players 1\n") != std::string::npos &&
           m.body.find(R"(rankd_reply_duration_seconds_count{cmd="101"} 1)") != std::string::npos;
  })) << m.body;
  EXPECT_EQ(m.status, 200);
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_requests_total{cmd="100",result="ok"} 1)"));
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_requests_total{cmd="101",result="ok"} 1)"));
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_rejections_total{reason="malformed_json"} 1)"));
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_request_duration_seconds_count{cmd="100"} 1)"));
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_request_duration_seconds_count{cmd="101"} 1)"));
  // The replies as the connections saw them: one of each command, the refusal among "other".
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_reply_duration_seconds_count{cmd="100"} 1)"));
  // The "+Inf" bucket takes in all observations, so it must equal the count for the same command.
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_reply_duration_seconds_bucket{cmd="101",le="+Inf"} 1)"));
  // A command that nobody has sent is still listed, with 0.
  EXPECT_THAT(m.body, testing::HasSubstr(R"(rankd_reply_duration_seconds_count{cmd="102"} 0)"));
  EXPECT_THAT(m.body, testing::HasSubstr("rankd_players 1\n"));
}

TEST_P(ProtocolTest, MetricsAreForTheAdminAddressOrTheAdminToken) {
  const int admin = server_->Http().AdminPort();
  ASSERT_GT(admin, 0);
  ASSERT_NE(admin, server_->Port());
  // Stops after the last header without the blank line that ends a request, so that a case can put
  // an Authorization header in before the closing line break.
  const std::string metrics = "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  EXPECT_EQ(Exchange(admin, metrics + "\r\n").status, 200);
  EXPECT_EQ(Exchange(admin, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").status, 200);
  // The admin address serves nothing else.
  EXPECT_EQ(Post(admin, RankBodyFor(GenerateKeyPair().UserId())).status, 404);
  // Without a token the public address has no metrics; with one, only to that token, and within
  // the address's rate.
  EXPECT_EQ(Exchange(server_->Port(), metrics + "\r\n").status, 404);
  HttpOptions h = TestHttpOptions();
  // With this setting AdminPort() reports -1, so the token cases below go to the public port.
  h.adminPort = -2;
  h.adminToken = "s3cret-token";
  ServiceOptions o;
  // Only requests with the right token spend from this. If the four refused ones did, the first
  // good one would already get 429. The window is long enough that no token returns during the
  // test: one comes back every 300 s.
  o.perAddress = RateLimit{2, 600};
  LiveServer tokened(*store_->store, o, {}, h);
  EXPECT_EQ(tokened.Http().AdminPort(), -1);
  // The order matters, as the cases share one address budget. The wrong tokens include one of the
  // right length, one that lacks the last character, and the right token without its "Bearer"
  // scheme. A refusal is a 404, the same answer as from a server that has no token at all.
  const struct {
    const char* authorization;
    int status;
  } cases[] = {
      {"", 404},
      {"Authorization: Bearer wrong-token!\r\n", 404},
      {"Authorization: Bearer s3cret-toke\r\n", 404},
      {"Authorization: s3cret-token\r\n", 404},
      {"Authorization: Bearer s3cret-token\r\n", 200},
      {"Authorization: Bearer s3cret-token\r\n", 200},
      {"Authorization: Bearer s3cret-token\r\n", 429},  // the address's 2 requests are spent
  };
  for (const auto& c : cases) {
    const HttpResult r = Exchange(tokened.Port(), metrics + c.authorization + "\r\n");
    EXPECT_EQ(r.status, c.status) << c.authorization;
    if (c.status == 200) {
      EXPECT_THAT(r.body, testing::HasSubstr("rankd_players "));
    }
  }
}

// Both budgets are counted by hand here. The first player uses 4 of the address's 8 requests, its
// refused fourth submission included. The other player's submission and three rankings use the
// remaining 4, so the next request is the ninth and gets 429.
TEST_P(ProtocolTest, RateLimitsPerPlayerAndPerAddress) {
  ServiceOptions o;
  o.perPlayer = RateLimit{3, 600};
  o.perAddress = RateLimit{8, 600};
  LiveServer limited(*store_->store, o);
  const KeyPair k = GenerateKeyPair();
  std::int64_t ts = NowMillis();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Post(limited.Port(), SubmitBody(k, "n", 10 + i, ++ts)).status, 200);
  }
  HttpResult r = Post(limited.Port(), SubmitBody(k, "n", 20, ++ts));
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.body, json({{"result", 0}, {"error", "rate limit exceeded"}}).dump());
  // One token comes back every 200 s; a little of it has already returned.
  EXPECT_THAT(std::stoi(r.retryAfter), testing::AllOf(testing::Ge(190), testing::Le(200)));
  // Another player is not held back by the first one's bucket, until the address runs dry.
  const KeyPair other = GenerateKeyPair();
  EXPECT_EQ(Post(limited.Port(), SubmitBody(other, "m", 10, ++ts)).status, 200);
  // One submission and three rankings make four requests from a player whose budget is 3, and all
  // pass: rank requests do not spend the player's budget, only the address's.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(limited.Port(), RankBodyFor(other.UserId())).status, 200);
  r = Post(limited.Port(), RankBodyFor(other.UserId()));
  EXPECT_EQ(r.status, 429);
  // Eight requests in 600 s means one returns every 75 s. The lower bound leaves ten seconds for a
  // slow run.
  EXPECT_THAT(std::stoi(r.retryAfter), testing::AllOf(testing::Ge(65), testing::Le(75)));
}

// Anyone can send bodies that name a player, so a refused body must not use up that player's
// budget. The captured body spends one of the two submissions, the 15 refused ones spend nothing,
// the owner's 30 takes the second, and the 40 is limited.
TEST_P(ProtocolTest, RefusedBodiesSpendNoneOfTheOwnersBudget) {
  ServiceOptions o;
  o.perAddress = RateLimit{100000, 1};
  o.perPlayer = RateLimit{2, 600};
  LiveServer limited(*store_->store, o);
  const KeyPair k = GenerateKeyPair();
  const std::int64_t now = NowMillis();
  const std::string captured = SubmitBody(k, "n", 10, now);
  ASSERT_EQ(Post(limited.Port(), captured).status, 200);
  json forged = json::parse(captured);
  // Changes the time but keeps the signature made for 10. The ts is also used by now, yet the
  // expected error is "bad signature", so the signature is judged ahead of the replay check.
  forged["clearTime"] = "9999";
  const struct {
    std::string body;
    const char* error;
  } refused[] = {
      {captured, "ts already used"},
      {forged.dump(), "bad signature"},
      {SubmitBody(k, "n", 20, now - 400'000), "ts too far from server time"},
  };
  for (const auto& r : refused) {
    for (int i = 0; i < 5; ++i) {
      const HttpResult reply = Post(limited.Port(), r.body);
      EXPECT_EQ(reply.status, 401) << r.error;
      EXPECT_EQ(reply.body, json({{"result", 0}, {"error", r.error}}).dump());
    }
  }
  // The owner's own next best still goes through; the budget then is spent.
  EXPECT_EQ(Post(limited.Port(), SubmitBody(k, "n", 30, now + 1)).status, 200);
  EXPECT_EQ(Post(limited.Port(), SubmitBody(k, "n", 40, now + 2)).status, 429);
  // Goes through the fixture's server, which shares the store with the limited one. The limited 40
  // must have left no trace.
  EXPECT_EQ(Rank(k)["myRank"]["clearTime"], 30);
}

// Health has to report whether writes succeed, not merely whether the process answers. The lock is
// held by a second connection to the same file, and after its release the server must recover
// without a restart.
TEST(StoreOutage, SqliteHealthFollowsWhetherCommitsGoThrough) {
  InitCrypto();
  auto store = MakeStore("sqlite");
  LiveServer server(*store->store, ServiceOptions{});
  auto health = [&] { return Post(server.Port(), "", "/healthz", "GET").status; };
  ASSERT_EQ(health(), 200);
  // Another process holds the write lock: reads still work, but nothing can be committed.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((store->dir / "rank.db").c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and block
  // nobody.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(Eventually([&] { return health() == 503; }));
  const KeyPair k = GenerateKeyPair();
  EXPECT_EQ(Post(server.Port(), SubmitBody(k, "n", 10, NowMillis())).status, 503);
  EXPECT_EQ(Post(server.Port(), RankBodyFor(k.UserId())).status, 200);  // the ranking is memory
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(Eventually([&] { return health() == 200; }));
  EXPECT_EQ(Post(server.Port(), SubmitBody(k, "n", 10, NowMillis())).status, 200);
}

// The first submission proves that the path works before the server is killed. Unlike the SQLite
// case, rankings fail here too, because they are read from Redis.
TEST(StoreOutage, RedisGoneAnswers503AndHealthFails) {
  auto store = MakeStore("redis");
  if (!store) GTEST_SKIP() << "redis-server is not installed";
  LiveServer server(*store->store, ServiceOptions{});
  const KeyPair k = GenerateKeyPair();
  ASSERT_EQ(Post(server.Port(), SubmitBody(k, "n", 10, NowMillis())).status, 200);
  store->redis->Kill();
  // Health is the store's last check, at most a second or so old.
  EXPECT_TRUE(Eventually([&] { return Post(server.Port(), "", "/healthz", "GET").status == 503; }));
  const HttpResult submit = Post(server.Port(), SubmitBody(k, "n", 20, NowMillis() + 1));
  EXPECT_EQ(submit.status, 503);
  EXPECT_EQ(submit.body, R"({"result":0,"error":"store unavailable"})");
  EXPECT_EQ(Post(server.Port(), RankBodyFor(k.UserId())).status, 503);
  // Every request meets the outage; the log gets a line a second or so, not one per request.
  engine::Log::StartCapture();
  for (int i = 0; i < 100; ++i) {
    Post(server.Port(), RankBodyFor(k.UserId()));
    Post(server.Port(), SubmitBody(k, "n", 30, NowMillis() + 2 + i));
  }
  // What was counted is logged once its second is over.
  EXPECT_TRUE(Eventually([] { return engine::Log::CapturedContains("more error(s) in the last second"); }));
  // Counted after the summary line has appeared, so that line is included in the limit as well.
  std::size_t errors = 0;
  for (const auto& l : engine::Log::Captured()) errors += l.level == engine::LogLevel::Error;
  engine::Log::StopCapture();
  EXPECT_LE(errors, 10u);
}

// The last argument names the instances after the store, as in "/redis", where googletest would
// otherwise number them. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ProtocolTest, testing::Values("sqlite", "redis"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace rankd::test
