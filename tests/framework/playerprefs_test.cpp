/*
 * Checks that lists and dictionaries saved through the preferences come back unchanged, and that
 * data of the wrong kind raises an error. Each test swaps a fresh in-memory store in as the
 * default before it runs and drops it afterwards, so no values carry over between tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/Obscured.h"
#include "framework/gmPlayerPrefs.h"

namespace {

class PlayerPrefsTest : public ::testing::Test {
 protected:
  // An in-memory store stands in for the player's file.
  void SetUp() override { engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>("")); }
  void TearDown() override { engine::SecurePrefs::SetDefault(nullptr); }
  // As a member, the engine is built before SetUp installs the store and destroyed after TearDown
  // has removed it.
  engine::Engine engine_;  // whose store the default is
};

TEST_F(PlayerPrefsTest, ListsRoundTripInOrderAndMissingKeyIsEmptyWithoutWriting) {
  using reef::gmPlayerPrefs;
  EXPECT_TRUE(gmPlayerPrefs::LoadList<engine::ObscuredInt>("MyFishList").empty());
  // The load above must not create the key as a side effect.
  EXPECT_FALSE(engine::SecurePrefs::Default().HasKey("MyFishList"));

  gmPlayerPrefs::SaveList<engine::ObscuredInt>("MyFishList", {3, 7, 12});
  auto fish = gmPlayerPrefs::LoadList<engine::ObscuredInt>("MyFishList");
  ASSERT_EQ(fish.size(), 3u);
  EXPECT_EQ(int(fish[0]), 3);
  EXPECT_EQ(int(fish[1]), 7);
  EXPECT_EQ(int(fish[2]), 12);

  // Saving an empty list still writes the key. Both cases load as empty, so HasKey is what tells a
  // list saved empty from one never saved.
  gmPlayerPrefs::SaveList<engine::ObscuredInt>("MyFishList", {});
  EXPECT_TRUE(gmPlayerPrefs::LoadList<engine::ObscuredInt>("MyFishList").empty());
  EXPECT_TRUE(engine::SecurePrefs::Default().HasKey("MyFishList"));
}

TEST_F(PlayerPrefsTest, DictionariesReplaceEarlierValuesAndWrongTypesRaise) {
  using reef::gmPlayerPrefs;
  gmPlayerPrefs::SaveDict<std::string, int>("d", {{"a", 1}, {"b", 2}});
  gmPlayerPrefs::SaveDict<std::string, int>("d", {{"c", 3}});
  // The second save replaces the whole dictionary; a merge would have left "a" and "b" in it.
  EXPECT_EQ((gmPlayerPrefs::LoadDict<std::string, int>("d")), (std::map<std::string, int>{{"c", 3}}));
  EXPECT_THROW(gmPlayerPrefs::LoadList<float>("d"), engine::SerializationError);
  // The spaces and "!" are outside the base64 alphabet, so this value fails at decoding, and with
  // the same exception type as a wrong element type.
  engine::SecurePrefs::Default().SetString("bad", "not base64 !");
  EXPECT_THROW(gmPlayerPrefs::LoadList<int>("bad"), engine::SerializationError);
}

}  // namespace
