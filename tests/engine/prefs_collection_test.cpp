/*
 * Checks how collections become preference strings, layer by layer: Base64 text at the bottom, a
 * binary form headed by a magic and a type name above it, and saving or loading under a key on
 * top. The lower tests work in memory alone, while the fixture tests go through a store on disk in
 * a temporary folder. Good values must come back equal; damaged or mistyped data must raise
 * SerializationError with a telling message, whereas an absent key simply loads as an empty
 * collection.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/prefs/Base64.h"
#include "engine/prefs/CollectionSerializer.h"
#include "prefs_fixture.h"

using namespace engine;
using namespace prefs_test;

namespace {

// Chars above 0x7f may be negative, but converting them to uint8_t wraps modulo 256, so "\xfb"
// still becomes byte 0xfb.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The plain texts of 0 to 6 letters cover each remainder modulo 3, hence two, one or no padding
// signs. The last case reaches the final two letters of the alphabet: fb ff fe splits into the
// 6-bit values 62, 63, 63, 62, which is "+//+".
TEST(Base64, StandardAlphabetWithPadding) {
  struct Case {
    std::string_view plain, text;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xfe", "+//+"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EncodeBase64(Bytes(c.plain)), c.text);
    auto decoded = DecodeBase64(c.text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, Bytes(c.plain));
  }
}

// Decoding is strict: padding may not be missing, stand alone or appear mid-text, whitespace is
// not skipped, and the URL-safe letters "-" and "_" are refused. "Z===" fails because one letter
// carries 6 bits, too few for a byte.
TEST(Base64, TextThatIsNotStandardPaddedBase64IsRefused) {
  for (std::string_view bad : {"Zg", "Zg=", "Zm9", "Zm9v!", "Zm 9v", "Zm9v\n", "-__-", "Zg==Zg==", "====", "Z==="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeBase64(bad));
  }
}

// The name is what a load compares, so types sharing a name can read each other's data: obscured
// and plain ints are both i32, ordered and unordered maps both dict.
TEST(CollectionSerializer, TypeNamesDescribeTheStoredShape) {
  EXPECT_EQ(SerialTypeName<std::vector<ObscuredInt>>(), "list<i32>");
  EXPECT_EQ(SerialTypeName<std::vector<int>>(), "list<i32>");
  EXPECT_EQ((SerialTypeName<std::map<std::string, std::vector<float>>>()), "dict<string,list<f32>>");
  EXPECT_EQ((SerialTypeName<std::unordered_map<int, bool>>()), "dict<i32,bool>");
  EXPECT_EQ(SerialTypeName<std::uint8_t>(), "u8");
}

TEST(CollectionSerializer, CollectionsRoundTripExactlyAndInOrder) {
  std::vector<ObscuredInt> fish = {3, 7, 12, -1, 30};
  auto fishBack = DeserializeFromBase64<std::vector<ObscuredInt>>(SerializeToBase64(fish));
  EXPECT_EQ(std::vector<int>(fishBack.begin(), fishBack.end()), (std::vector<int>{3, 7, 12, -1, 30}));

  // The floats are compared for equality, not nearness, so the stored form must keep every bit of
  // 0.1f and 1e30f. An empty string must also survive as a key.
  std::map<std::string, ObscuredFloat> scores = {{"a", 0.1f}, {"b", -2.5f}, {"", 1e30f}};
  auto scoresBack = DeserializeFromBase64<std::map<std::string, ObscuredFloat>>(SerializeToBase64(scores));
  ASSERT_EQ(scoresBack.size(), 3u);
  for (const auto& [k, v] : scores) EXPECT_EQ(scoresBack.at(k), v.Value()) << k;

  std::unordered_map<int, std::vector<std::string>> nested = {{1, {"x", ""}}, {2, {}}};
  EXPECT_EQ((DeserializeFromBase64<std::unordered_map<int, std::vector<std::string>>>(SerializeToBase64(nested))),
            nested);

  // Obscured numbers are stored as the plain ones: the two read each other's data.
  EXPECT_EQ(DeserializeFromBase64<std::vector<int>>(SerializeToBase64(fish)), (std::vector<int>{3, 7, 12, -1, 30}));
}

// The end of the list comes from its stored count, not from the buffer's length; otherwise the 256
// zero bytes would read as further elements after 4 and 5.
TEST(CollectionSerializer, BytesAfterTheObjectAreIgnored) {
  std::vector<std::uint8_t> bytes = SerializeBinary(std::vector<int>{4, 5});
  bytes.resize(bytes.size() + 256, 0);  // a working buffer larger than the object
  EXPECT_EQ(DeserializeFromBase64<std::vector<int>>(EncodeBase64(bytes)), (std::vector<int>{4, 5}));
}

TEST(CollectionSerializer, DataThatIsNotTheObjectAskedForThrows) {
  const std::vector<std::uint8_t> list = SerializeBinary(std::vector<int>{1, 2, 3});
  // One byte less leaves the header and the count of 3 intact, but the last int incomplete.
  std::vector<std::uint8_t> shortened(list.begin(), list.end() - 1);
  // The count starts at index 4 + 1 + 9 = 14, so the changed byte at index 20 makes it enormous
  // while the data stays that of three ints. The reader has to notice this and throw
  // SerializationError.
  std::vector<std::uint8_t> hugeCount = list;
  // The element count follows the 4-byte magic, the name's length and the 9-byte name "list<i32>".
  hugeCount[4 + 1 + 9 + 6] = 0x7f;
  std::vector<std::uint8_t> noMagic = list;
  noMagic[0] = 'X';
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"not Base64", "@@@@", "not Base64"},
      {"empty", "", "not a serialized object"},
      {"random bytes", EncodeBase64(Bytes("hello, fish")), "not a serialized object"},
      {"foreign magic", EncodeBase64(noMagic), "not a serialized object"},
      {"cut short", EncodeBase64(shortened), "does not hold a whole"},
      {"count beyond the data", EncodeBase64(hugeCount), "does not hold a whole"},
      {"another type", SerializeToBase64(std::map<int, int>{{1, 2}}), "holds a dict<i32,i32>, not a list<i32>"},
      {"another element type", SerializeToBase64(std::vector<float>{1.0f}), "not a list<i32>"},
  };
  // ADD_FAILURE does not end the test, so the remaining cases still run. An exception of another
  // type is not caught here and fails the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DeserializeFromBase64<std::vector<int>>(c.text);
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

class CollectionPrefs : public ::testing::Test {
 protected:
  // Declared before the store because the store's path is built from it; members are destroyed in
  // reverse, so the store is gone before its folder.
  TempDir dir;
  SecurePrefs prefs{dir / "prefs.bin", kHexKey};
};

TEST_F(CollectionPrefs, AnAbsentKeyLoadsEmptyAndStaysAbsent) {
  EXPECT_TRUE(LoadCollection<std::vector<ObscuredInt>>(prefs, "MyFishList").empty());
  EXPECT_TRUE((LoadCollection<std::map<int, int>>(prefs, "MyFishList").empty()));
  EXPECT_FALSE(prefs.HasKey("MyFishList"));
  EXPECT_FALSE(fs::exists(dir / "prefs.bin")) << "a load does not write";
}

TEST_F(CollectionPrefs, SavedListsLoadBackAcrossAReopenAndSavesReplace) {
  EXPECT_TRUE(SaveCollection(prefs, "MyFishList", std::vector<ObscuredInt>{3, 7, 12}));
  {
    // The first store is still open here, so the list can only be found if the save had already
    // reached the disk.
    SecurePrefs reopened(dir / "prefs.bin", kHexKey);
    auto list = LoadCollection<std::vector<ObscuredInt>>(reopened, "MyFishList");
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{3, 7, 12}));
  }
  // An empty list is a stored value: the key remains, unlike one never saved, though both load as
  // empty.
  SaveCollection(prefs, "MyFishList", std::vector<ObscuredInt>{});
  EXPECT_TRUE(prefs.HasKey("MyFishList"));
  EXPECT_TRUE(LoadCollection<std::vector<ObscuredInt>>(prefs, "MyFishList").empty());
  SaveCollection(prefs, "MyFishList", std::vector<ObscuredInt>{5});
  auto list = LoadCollection<std::vector<ObscuredInt>>(prefs, "MyFishList");
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{5}));

  SaveCollection(prefs, "Dict", std::map<int, std::string>{{2, "b"}, {1, "a"}});
  EXPECT_EQ((LoadCollection<std::map<int, std::string>>(prefs, "Dict")), (std::map<int, std::string>{{1, "a"}, {2, "b"}}));
}

// Two ways to fail: a value that is not a string, and a string that is not Base64.
// DeserializeFromBase64 is given only the text, so putting the key into the message falls to
// LoadCollection.
TEST_F(CollectionPrefs, AKeyHoldingSomethingElseThrowsNamingTheKey) {
  prefs.SetInt("MyFishList", 3);
  prefs.SetString("Broken", "not base64!");
  for (const char* key : {"MyFishList", "Broken"}) {
    SCOPED_TRACE(key);
    try {
      LoadCollection<std::vector<int>>(prefs, key);
      ADD_FAILURE() << "no error";
    } catch (const SerializationError& e) {
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
