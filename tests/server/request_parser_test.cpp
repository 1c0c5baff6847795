// Request form checks that the protocol table does not reach over HTTP: UTF-8 details, limits,
// the development mode.
#include <gtest/gtest.h>

#include "server/RequestParser.h"
#include "ranking/NickName.h"
#include "ranking/RequestSigning.h"

namespace rankd {
namespace {

TEST(NickName, CountsCodePointsAndRefusesControlsInvisibleNamesAndBadUtf8) {
  struct Case {
    std::string text;
    std::optional<std::size_t> count;
  };
  const std::vector<Case> cases{
      {"abc", 3},
      {"\xEB\xAC\xBC\xEA\xB3\xA0", 2},           // Hangul
      {"\xF0\x9F\x90\x9F", 1},                   // emoji, 4 bytes
      {"a\tb", std::nullopt},                    // C0 control
      {"a\x7f", std::nullopt},                   // DEL
      {"a\xC2\x85", std::nullopt},               // C1 control (NEL)
      {"\xC0\xAF", std::nullopt},                // overlong '/'
      {"\xED\xA0\x80", std::nullopt},            // surrogate
      {"\xF4\x90\x80\x80", std::nullopt},        // past U+10FFFF
      {"\xE2\x82", std::nullopt},                // cut short
      {std::string("a\0b", 3), std::nullopt},    // NUL
      {"a b", 3},                                // spaces inside a name
      {"e\xCC\x81", 2},                          // combining accent on a letter
      {"\xE2\x9D\xA4\xEF\xB8\x8F", 2},            // heart with variation selector
      {"\xE2\x80\x8B", std::nullopt},            // zero-width space
      {"ab\xE2\x80\xAE" "cd", std::nullopt},     // right-to-left override
      {"a\xE2\x81\xA6" "b", std::nullopt},       // left-to-right isolate
      {"\xEF\xBB\xBF" "a", std::nullopt},        // byte-order mark
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", std::nullopt},  // zero-width joiner
      {"   ", std::nullopt},                      // only spaces
      {"\xE3\x85\xA4\xE3\x85\xA4", std::nullopt},  // Hangul fillers
      {"\xCC\x81\xCC\x81", std::nullopt},          // combining marks alone
      {"\xE2\xA0\x80", std::nullopt},             // braille blank
      {"a\xE2\x80\xA8" "b", std::nullopt},        // line separator
      {"a\xE2\x80\xA9" "b", std::nullopt},        // paragraph separator
      {"\xEE\x80\x80", std::nullopt},             // private use (U+E000)
      {"a\xF3\xB0\x80\x80", std::nullopt},        // supplementary private use (U+F0000)
      {"a\xCD\xB8", std::nullopt},                // unassigned (U+0378)
      {"a\xEF\xB7\x90", std::nullopt},            // noncharacter (U+FDD0)
      {"a\xEF\xBF\xBE", std::nullopt},            // noncharacter (U+FFFE)
      {"\xE1\x85\x9F\xE1\x85\xA0", std::nullopt},  // Hangul choseong and jungseong fillers
      {"\xE2\x81\xA0", std::nullopt},             // word joiner alone
      {"Vi\xE1\xBB\x87t", 4},                    // precomposed Vietnamese
      {"Vie\xCC\xA3\xCC\x82t", 6},              // the same decomposed: two marks on one letter
      {"a\xCC\x81\xCC\x82\xCC\x83\xCC\x84", 5},  // four marks on one letter: the most
      {"a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85", std::nullopt},  // five
      {"a\xCC\x81\xCC\x82" "b\xCC\x83\xCC\x84", 6},  // marks spread over letters
  };
  for (const Case& c : cases) EXPECT_EQ(CountNickNameCharacters(c.text), c.count) << c.text;
}

TEST(RequestParser, LimitsOfNickNameAndClearTime) {
  const std::string id = GenerateKeyPair().UserId();
  auto submit = [&](const std::string& nick, const std::string& time) {
    return RequestBody({{"CMD", "100"}, {"userId", id}, {"nickName", nick}, {"clearTime", time},
                        {"ts", "5"}, {"sig", "x"}});
  };
  ParseLimits limits;
  limits.maxClearTime = 100;
  std::string emoji24;
  for (int i = 0; i < 24; ++i) emoji24 += "\xF0\x9F\x90\x9F";
  EXPECT_TRUE(ParseRequest(submit(emoji24, "100"), limits).request);
  EXPECT_EQ(ParseRequest(submit(emoji24 + "a", "1"), limits).rejection, Rejection::BadNickName);
  EXPECT_EQ(ParseRequest(submit("n", "101"), limits).rejection, Rejection::BadClearTime);
  EXPECT_EQ(ParseRequest(submit("n", "0"), limits).request->clearTime, 0u);
  EXPECT_EQ(ParseRequest(submit("n", ""), limits).rejection, Rejection::BadClearTime);
  EXPECT_EQ(ParseRequest(submit("n", "+5"), limits).rejection, Rejection::BadClearTime);
  EXPECT_EQ(ParseRequest(submit("n", " 5"), limits).rejection, Rejection::BadClearTime);
  // Escapes are decoded before the checks: \u0007 is a control character.
  EXPECT_EQ(ParseRequest(R"({"CMD":"100","userId":")" + id +
                             R"(","nickName":"a\u0007","clearTime":"1","ts":"5","sig":"x"})",
                         limits)
                .rejection,
            Rejection::BadNickName);
  // Trailing content after the object is malformed, a NUL (which the JSON reader would take for
  // the end of the text) included.
  const std::string rank = R"({"CMD":"101","userId":")" + id + R"("})";
  for (const std::string& tail : {std::string(" {}"), std::string("\0", 1), std::string("\0garbage", 8),
                                  std::string(" \0", 2), std::string("x")}) {
    const ParseResult r = ParseRequest(rank + tail, limits);
    EXPECT_EQ(r.rejection, Rejection::MalformedJson) << tail.size();
  }
  EXPECT_EQ(ParseRequest(rank + " \r\n", limits).rejection, Rejection::None);
  // The command is known to the caller even when the request is refused.
  EXPECT_EQ(ParseRequest(submit("", "1"), limits).command, Command::Submit);
  EXPECT_EQ(ParseRequest(rank, limits).request->command, Command::Rank);
}

TEST(RequestParser, DevelopmentModeAcceptsUnsignedSubmissionsOnly) {
  ParseLimits dev;
  dev.allowUnsigned = true;
  const std::string unsignedBody =
      RequestBody({{"CMD", "100"}, {"userId", "editor-test"}, {"nickName", "Dev"}, {"clearTime", "9"}});
  const ParseResult r = ParseRequest(unsignedBody, dev);
  ASSERT_TRUE(r.request);
  EXPECT_FALSE(r.request->hasSig);
  EXPECT_EQ(ParseRequest(unsignedBody, ParseLimits{}).rejection, Rejection::MissingKey);
  // A signed request must still carry a real key, and ts comes with sig.
  EXPECT_EQ(ParseRequest(RequestBody({{"CMD", "100"}, {"userId", "editor-test"}, {"nickName", "D"},
                                      {"clearTime", "9"}, {"ts", "1"}, {"sig", "x"}}),
                         dev)
                .rejection,
            Rejection::BadUserId);
  EXPECT_EQ(ParseRequest(RequestBody({{"CMD", "100"}, {"userId", "editor-test"}, {"nickName", "D"},
                                      {"clearTime", "9"}, {"ts", "1"}}),
                         dev)
                .rejection,
            Rejection::MissingKey);
  EXPECT_EQ(ParseRequest(RequestBody({{"CMD", "101"}, {"userId", "has space"}}), dev).rejection,
            Rejection::BadUserId);
}

}  // namespace
}  // namespace rankd
