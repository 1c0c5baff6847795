// The signing rule shared with the game client: base64url, the signed string, the body.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ranking/RequestSigning.h"

namespace rankd {
namespace {

// Canonical means that one byte string has exactly one accepted text, so decoding has to refuse
// everything encoding would not produce. The case {0xfb, 0xff} reaches both URL-safe characters:
// its bits split into 62, 63 and 60, written "-", "_" and "8".
TEST(Base64Url, EncodesWithoutPaddingAndDecodesOnlyCanonicalText) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases{
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}, {"\xff\xfe\xfd", "__79"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64UrlEncode(c.bytes), c.text);
    EXPECT_EQ(Base64UrlDecode(c.text), c.bytes) << c.text;
  }
  // "Zh" is refused although "Zg" is good: both give the byte 'f', but 'h' is 33, whose low four
  // bits are 0001 instead of zero. A lone "Z" carries six bits, too few for a byte.
  for (const char* bad : {"Zg==", "Zm8=", "+/8", "Z", "Zh", "Zm9v\n", "Zm 9v"}) {
    EXPECT_FALSE(Base64UrlDecode(bad)) << bad;  // padding, other alphabet, stray bits, blanks
  }
}

TEST(Signing, StringJoinsValuesWithEmptyOnesForMissingKeys) {
  EXPECT_EQ(SigningString("100", "id", "Nick", "42", "1700000000000"),
            "100\nid\nNick\n42\n1700000000000");
  // An empty value keeps its newline, so a later value cannot slide into an earlier field and
  // still give the same string.
  EXPECT_EQ(SigningString("101", "id", "", "", "5"), "101\nid\n\n\n5");
}

TEST(Signing, VerifiesOnlyTheSignedValuesAndKey) {
  ASSERT_TRUE(InitCrypto());
  const KeyPair k = GenerateKeyPair();
  const std::string msg = SigningString("100", k.UserId(), "N", "42", "7");
  const std::string sig = Sign(k, msg);
  // 64 signature bytes are 512 bits, which need 86 characters of six bits without padding.
  EXPECT_EQ(sig.size(), 86u);
  EXPECT_TRUE(IsValidUserId(k.UserId()));
  EXPECT_TRUE(Verify(k.UserId(), msg, sig));
  EXPECT_FALSE(Verify(k.UserId(), SigningString("100", k.UserId(), "N", "43", "7"), sig));
  EXPECT_FALSE(Verify(GenerateKeyPair().UserId(), msg, sig));
  std::string flipped = sig;
  // The replacement differs from whatever letter stood there and stays in the alphabet, so the
  // text still decodes and it is the signature that fails.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(Verify(k.UserId(), msg, flipped));
  EXPECT_FALSE(Verify(k.UserId(), msg, sig.substr(0, 85)));
  EXPECT_FALSE(Verify("not-a-key", msg, sig));
  // An all-zero key (a small-order point) verifies nothing.
  EXPECT_FALSE(Verify(Base64UrlEncode(std::string(32, '\0')), msg, sig));

  // The same seed gives the same player.
  const auto again = KeyPairFromSeed(k.secretKey.substr(0, kSeedBytes));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->UserId(), k.UserId());
}

TEST(Signing, BodyIsOneLineInKeyOrderAndEscapesStrings) {
  EXPECT_EQ(RequestBody({}), "{}");
  EXPECT_EQ(RequestBody({{"CMD", "101"}, {"userId", "u"}}), R"({"CMD":"101","userId":"u"})");
  EXPECT_EQ(RequestBody({{"nickName", "a\"b\\c\n\x01"}}), R"({"nickName":"a\"b\\c\n\u0001"})");
  EXPECT_EQ(RequestBody({{"nickName", "\xEB\xAC\xBC"}}), "{\"nickName\":\"\xEB\xAC\xBC\"}");
  EXPECT_THROW(RequestBody({{"nickName", "\xff"}}), std::invalid_argument);

  const KeyPair k = GenerateKeyPair();
  const std::string body = SignedRequestBody(k, "100", "Fi\"sh", "12", 99);
  // ordered_json keeps keys as they appear in the text; the plain json type would sort them and
  // hide a wrong order.
  const auto j = nlohmann::ordered_json::parse(body);
  std::vector<std::string> keys;
  for (const auto& [key, v] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"CMD", "userId", "nickName", "clearTime", "ts", "sig"}));
  // The signature covers the plain nickname with its bare quote, not the escaped form in the body,
  // and the number 99 as the text "99".
  EXPECT_TRUE(Verify(k.UserId(), SigningString("100", k.UserId(), "Fi\"sh", "12", "99"),
                     j["sig"].get<std::string>()));
}

}  // namespace
}  // namespace rankd
