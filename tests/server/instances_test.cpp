// Two servers on one redis-server behave as one: the same ranking, a body accepted by one is a
// replay at the other, and a player's submission budget is shared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RankdTestSupport.h"
#include "server/StoreFactory.h"

namespace rankd::test {
namespace {

using json = nlohmann::json;

TEST(TwoInstancesOnOneRedis, RanksReplaysAndBudgetsAreShared) {
  InitCrypto();
  auto shared = MakeStore("redis");
  if (!shared) GTEST_SKIP() << "redis-server is not installed";
  // Each instance has its own store handle, service and HTTP server, as two processes would.
  auto secondStore = shared->Reopen();
  ServiceOptions o;
  o.perAddress = RateLimit{1'000'000, 1};
  o.perPlayer = RateLimit{3, 600};
  LiveServer a(*shared->store, o);
  LiveServer b(*secondStore, o);
  auto rank = [](int port, const KeyPair& k) { return json::parse(Post(port, RankBodyFor(k.UserId())).body); };

  const KeyPair p = GenerateKeyPair();
  const KeyPair q = GenerateKeyPair();
  const std::int64_t now = NowMillis();
  const std::string first = SubmitBody(p, "P", 40, now);
  ASSERT_EQ(Post(a.Port(), first).status, 200);
  ASSERT_EQ(Post(b.Port(), SubmitBody(q, "Q", 50, now)).status, 200);
  for (int port : {a.Port(), b.Port()}) {
    const json r = rank(port, p);
    EXPECT_EQ(r["topTen"].size(), 2u);
    EXPECT_EQ(r["topTen"][0]["nickName"], "Q");
    EXPECT_EQ(r["myRank"], json::parse(R"({"nickName":"P","clearTime":40,"rank":2})"));
  }

  // What one instance accepted the other refuses as a replay.
  const HttpResult replay = Post(b.Port(), first);
  EXPECT_EQ(replay.status, 401);
  EXPECT_EQ(replay.body, R"({"result":0,"error":"ts already used"})");

  // p has spent 1 of its 3 submissions (a replay costs nothing); two more anywhere, then none.
  EXPECT_EQ(Post(a.Port(), SubmitBody(p, "P", 55, now + 1)).status, 200);
  EXPECT_EQ(Post(b.Port(), SubmitBody(p, "P", 60, now + 2)).status, 200);
  for (int port : {a.Port(), b.Port()}) {
    const HttpResult limited = Post(port, SubmitBody(p, "P", 70, now + 3 + port));
    EXPECT_EQ(limited.status, 429) << port;
    EXPECT_THAT(std::stoi(limited.retryAfter), testing::AllOf(testing::Ge(190), testing::Le(200)));
  }
  EXPECT_EQ(rank(a.Port(), p)["myRank"]["clearTime"], 60);
  // Another player's budget is its own.
  EXPECT_EQ(Post(a.Port(), SubmitBody(q, "Q", 51, now + 1)).status, 200);
  // Replays of p's bodies, however many, are refused as replays and leave its budget alone.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Post(a.Port(), first).status, 401);
}

}  // namespace
}  // namespace rankd::test
