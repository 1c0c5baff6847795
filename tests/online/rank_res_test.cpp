// The ranking reply mapped from JSON: known keys by name, defaults for missing ones, unknown
// ones ignored, anything else a parse error rather than a crash.
#include <gtest/gtest.h>

#include "online/RankRes.h"
#include "online/WatchRes.h"

namespace {

using reef::RankRes;

// The two rows differ in name, time and rank, so a value taken from the wrong row or stored in the
// wrong field would show. myRank is an object of the same shape beside the list.
TEST(RankRes, AFullReplyMapsEveryField) {
  auto res = RankRes::CreateFromJSON(
      R"({"result":1,"topTen":[{"nickName":"Nemo","clearTime":42,"rank":1},{"nickName":"Dory","clearTime":7,"rank":2}],)"
      R"("myRank":{"nickName":"Dory","clearTime":7,"rank":2}})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result, 1);
  ASSERT_EQ(res->topTen.size(), 2u);
  EXPECT_EQ(res->topTen[0].nickName, "Nemo");
  EXPECT_EQ(res->topTen[0].clearTime, 42);
  EXPECT_EQ(res->topTen[1].rank, 2);
  EXPECT_EQ(res->myRank.nickName, "Dory");
  EXPECT_EQ(res->myRank.rank, 2);
}

TEST(RankRes, AVerifyingServersRowsNameTheirPlayerAndWhetherItsRunIsServed) {
  auto res = RankRes::CreateFromJSON(
      R"({"result":1,"topTen":[{"nickName":"Nemo","clearTime":42,"rank":1,"userId":"u1","replay":true},)"
      R"({"nickName":"Dory","clearTime":7,"rank":2,"userId":"u2","replay":false},)"
      R"({"nickName":"Old","clearTime":5,"rank":3}],"myRank":{"nickName":"","clearTime":0,"rank":0}})");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->topTen.size(), 3u);
  EXPECT_EQ(res->topTen[0].userId, "u1");
  EXPECT_TRUE(res->topTen[0].replay);
  EXPECT_EQ(res->topTen[1].userId, "u2");
  EXPECT_FALSE(res->topTen[1].replay);
  // The third row has neither userId nor replay. Both keys are optional, so a server that does not
  // send them still gives a usable row, with an empty id and no run to watch.
  EXPECT_EQ(res->topTen[2].userId, "") << "a row as every server sends it";
  EXPECT_FALSE(res->topTen[2].replay);
  // A key that is present must have the right type, or the whole reply is rejected. In particular
  // the number 1 is not taken for true.
  for (const char* bad : {R"({"topTen":[{"userId":7}]})", R"({"topTen":[{"replay":1}]})", R"({"topTen":[{"replay":"yes"}]})"}) {
    std::string error;
    EXPECT_FALSE(RankRes::CreateFromJSON(bad, &error)) << bad;
    EXPECT_NE(error, "") << bad;
  }
}

TEST(WatchRes, AServedRunIsReadAndAnythingElseNamesWhy) {
  auto run = reef::WatchRes::CreateFromJSON(
      R"({"result":1,"userId":"u1","nickName":"Nemo","clearTime":42,"points":62,"contentHash":"ab","replay":"aGVsbG8"})");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->nickName, "Nemo");
  EXPECT_EQ(run->clearTime, 42);
  EXPECT_EQ(run->points, 62);
  // The replay is decoded on reading and needs no padding: seven base64url characters carry 42
  // bits, which is five whole bytes and two spare bits.
  EXPECT_EQ(run->replay, "hello");
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {R"({"result":0,"error":"no replay for this player"})", "no replay for this player"},
      {R"({"result":1})", "the reply holds no replay"},
      {R"({"result":1,"replay":"a+b/"})", "the replay is not base64url"},
      {"<html>502</html>", "the reply is not a JSON object"},
      {R"({"result":"1","replay":"aGVsbG8"})", "the reply is not a run"},
  };
  // The message is compared in full. With result 0 it is the server's own error text passed
  // through, and in the other cases it is a fixed sentence. In "a+b/" both + and / lie outside the
  // base64url alphabet, which has - and _ in their place.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(reef::WatchRes::CreateFromJSON(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.why) << c.text;
  }
}

TEST(RankRes, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  // Unknown keys are skipped at both levels, extra beside the known keys and flag inside a row, so
  // a server can add keys without breaking this reader.
  auto res = RankRes::CreateFromJSON(R"({"result":0,"extra":{"x":[1,2]},"topTen":[{"rank":3,"flag":true}]})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->result, 0);
  ASSERT_EQ(res->topTen.size(), 1u);
  EXPECT_EQ(res->topTen[0].nickName, "");
  EXPECT_EQ(res->topTen[0].clearTime, 0);
  EXPECT_EQ(res->topTen[0].rank, 3);
  EXPECT_EQ(res->myRank.rank, 0);
  EXPECT_EQ(res->myRank.nickName, "");

  // An empty object parses, and its result is 0. A successful parse therefore does not mean the
  // request succeeded; callers have to look at result as well.
  auto empty = RankRes::CreateFromJSON("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->result, 0);
  EXPECT_TRUE(empty->topTen.empty());
}

TEST(RankRes, NumbersOutsideIntAreClampedNotOverflowed) {
  // 1e300 lies above the int range and becomes its maximum, and -99999999999 lies below it and
  // becomes its minimum. Converting an out-of-range floating-point value to int is undefined in
  // C++, so the range has to be settled before the conversion.
  auto res = RankRes::CreateFromJSON(R"({"result":1,"myRank":{"clearTime":1e300,"rank":-99999999999}})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->myRank.clearTime, std::numeric_limits<int>::max());
  EXPECT_EQ(res->myRank.rank, std::numeric_limits<int>::min());
}

TEST(RankRes, WhatIsNotARankingObjectIsAParseError) {
  for (const char* text : {"", "oops", "<html>503</html>", "[1,2]", "42", "null", "\"text\"", R"({"result":1)",
                           R"({"result":"1"})", R"({"topTen":{}})", R"({"topTen":[1]})", R"({"myRank":[]})",
                           R"({"myRank":{"nickName":5}})"}) {
    // The string is new for each text, so a message left by an earlier case cannot satisfy the
    // check below.
    std::string error;
    EXPECT_FALSE(RankRes::CreateFromJSON(text, &error)) << text;
    EXPECT_NE(error, "") << text;
  }
}

}  // namespace
