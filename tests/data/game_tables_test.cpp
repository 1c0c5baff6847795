/*
 * Holds the built asset tables to the rules the game relies on: which ids exist, which type each
 * field is stored as, and how values relate from row to row. Each test loads its own copy from the
 * asset folder, so they share no state and can run in any order. Table tests go through LoadTable,
 * then usually check the stored types before reading values by id and field name; the table list
 * and the string files are parsed as XML instead. Changing the data in a way that breaks an
 * expectation here means changing the test with it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>

#include "data/gmTable.h"
#include "tests/data/AssetFiles.h"

namespace reef {
namespace {

using test::ReadAsset;
using testing::ElementsAreArray;

// Loads Tables/<name>.bytes as the table system would.
gmTable LoadTable(const std::string& name) {
  // ReadAsset gives an empty string for an unreadable file, so the first check tells a missing
  // table from one that fails to load. Both checks are non-fatal because gtest's ASSERT macros
  // cannot be used in a function that returns a value; the test goes on with whatever the table
  // holds.
  const std::string bytes = ReadAsset("Tables/" + name + ".bytes");
  EXPECT_FALSE(bytes.empty()) << name;
  gmTable t;
  EXPECT_TRUE(t.Load(bytes, "Tables/" + name));
  return t;
}

std::vector<std::int32_t> Ids(int from, int to) {
  std::vector<std::int32_t> ids;
  for (int i = from; i <= to; ++i) ids.push_back(i);
  return ids;
}

// Every row holds a value of the stored type the game reads each field as.
void ExpectFieldTypes(const gmTable& t, const std::map<std::string, gmTableValue>& fields) {
  for (std::int32_t id : t.GetTableIDList())
    for (const auto& [field, sample] : fields) {
      const gmTableValue* v = t.FindValue(id, field);
      // Fatal because the next line dereferences the pointer. It leaves only this helper, so the
      // calling test still runs on.
      ASSERT_NE(v, nullptr) << t.FileName() << " " << id << " " << field;
      // Compares which alternative is held, not the value: a stored 5 matches the sample 0, but
      // 5.0f does not.
      EXPECT_EQ(v->index(), sample.index()) << t.FileName() << " " << id << " " << field;
    }
}

const gmTableValue kInt = std::int32_t{0};
const gmTableValue kFloat = 0.0f;
const gmTableValue kString = std::string();

TEST(GameTables, TableListNamesTheFiveCompiledTables) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(ReadAsset("Tables/TableList.xml").c_str()));
  EXPECT_STREQ(doc.document_element().name(), "TableList");
  std::vector<std::string> names;
  for (const pugi::xpath_node& node : doc.select_nodes("//Table")) {
    const pugi::xml_node table = node.node();
    names.push_back(table.attribute("Name").value());
    const std::string file = table.attribute("FileName").value();
    // FileName is relative to the asset root and carries no extension.
    EXPECT_FALSE(ReadAsset(file + ".bytes").empty()) << file;
  }
  // The order counts too, so moving an entry in the list fails here.
  EXPECT_THAT(names, ElementsAreArray({"fish", "ground", "exp", "challenge", "sound"}));
}

TEST(GameTables, FishHoldsIdsOneToThirtyWithRisingPrices) {
  const gmTable t = LoadTable("fish");
  // Order-sensitive: the ids must run from 1 to 30, ascending and without gaps.
  EXPECT_THAT(t.GetTableIDList(), ElementsAreArray(Ids(1, 30)));
  ExpectFieldTypes(t, {{"_Name", kString}, {"_Point", kInt}, {"_Icon", kString}, {"_ObjectPath", kString}});
  int previous = 0;
  std::set<std::string> names;
  for (int id = 1; id <= 30; ++id) {
    const int price = t.ItemID2Value<int>(id, "_Point");
    // Starting from 0, this also demands a positive first price; two equal prices in a row fail.
    EXPECT_GT(price, previous) << id;
    previous = price;
    char icon[16];
    // Two digits with a leading zero: id 7 gives icon_07.
    std::snprintf(icon, sizeof icon, "icon_%02d", id);
    EXPECT_EQ(t.ItemID2Value<std::string>(id, "_Icon"), icon);
    char path[16];
    std::snprintf(path, sizeof path, "Fish/Fish%02d", id);
    EXPECT_EQ(t.ItemID2Value<std::string>(id, "_ObjectPath"), path);
    EXPECT_TRUE(names.insert(t.ItemID2Value<std::string>(id, "_Name")).second) << id;
  }
}

TEST(GameTables, GroundHasOneGroundOneStartAndTwentyAreasInGroupsOfFive) {
  const gmTable t = LoadTable("ground");
  ExpectFieldTypes(t, {{"_Type", kString}, {"_Object", kString}});
  std::vector<std::string> areaTypes;
  int grounds = 0, starts = 0;
  for (std::int32_t id : t.GetTableIDList()) {
    const std::string type = t.ItemID2Value<std::string>(id, "_Type");
    if (type == "Ground") {
      ++grounds;
      EXPECT_EQ(t.ItemID2Value<std::string>(id, "_Object"), "Course/Ground");
    } else if (type == "Start") {
      ++starts;
      EXPECT_EQ(t.ItemID2Value<std::string>(id, "_Object"), "Course/Start");
    } else {
      // Whatever is neither Ground nor Start counts as an area, so a misspelt type shows up as one
      // area too many.
      areaTypes.push_back(type);
      char path[16];
      // The size is taken after the push, so the first area expects Course/Area01. Numbering
      // follows the order of the id list, not the ids themselves.
      std::snprintf(path, sizeof path, "Course/Area%02zu", areaTypes.size());
      EXPECT_EQ(t.ItemID2Value<std::string>(id, "_Object"), path);
    }
  }
  EXPECT_EQ(grounds, 1);
  EXPECT_EQ(starts, 1);
  // Fatal, since the loop below indexes up to 19.
  ASSERT_EQ(areaTypes.size(), 20u);
  // Integer division finds the first area of the group: for i = 7, 7 / 5 * 5 is 5. Neighbouring
  // groups may still share a type.
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(areaTypes[i], areaTypes[i / 5 * 5]) << i;
}

TEST(GameTables, ExpHoldsTwentyRisingLevels) {
  const gmTable t = LoadTable("exp");
  EXPECT_THAT(t.GetTableIDList(), ElementsAreArray(Ids(1, 20)));
  ExpectFieldTypes(t, {{"_Exp", kFloat}});
  float previous = 0;
  for (int level = 1; level <= 20; ++level) {
    const float need = t.ItemID2Value<float>(level, "_Exp");
    EXPECT_GT(need, previous) << level;
    previous = need;
  }
  // Early levels come within a few runs of about a minute each.
  EXPECT_LE(t.ItemID2Value<float>(1, "_Exp"), 120.0f);
}

TEST(GameTables, ChallengesUseEveryKindWithGrowingTargetsAndRewards) {
  const gmTable t = LoadTable("challenge");
  EXPECT_EQ(t.GetItemCount(), 27);
  EXPECT_THAT(t.GetTableIDList(), ElementsAreArray(Ids(1, 27)));
  ExpectFieldTypes(t, {{"_Type", kInt}, {"_Value", kInt}, {"_Exp", kFloat}, {"_Point", kInt},
                       {"_Text", kString}});
  std::set<int> kinds;
  std::map<int, int> lastTarget;  // per kind
  float lastExp = 0;
  int lastPoint = 0;
  for (int id = 1; id <= 27; ++id) {
    const int kind = t.ItemID2Value<int>(id, "_Type");
    const int target = t.ItemID2Value<int>(id, "_Value");
    kinds.insert(kind);
    // A kind seen for the first time reads as 0 from the map, so its first target must be above
    // zero; later ones must rise strictly within that kind.
    EXPECT_GT(target, lastTarget[kind]) << id;
    lastTarget[kind] = target;
    // Rewards are compared across all kinds in id order, and may stay level.
    EXPECT_GE(t.ItemID2Value<float>(id, "_Exp"), lastExp) << id;
    lastExp = t.ItemID2Value<float>(id, "_Exp");
    EXPECT_GE(t.ItemID2Value<int>(id, "_Point"), lastPoint) << id;
    lastPoint = t.ItemID2Value<int>(id, "_Point");
    const std::string text = t.ItemID2Value<std::string>(id, "_Text");
    EXPECT_FALSE(text.empty()) << id;
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << id;  // shown through a format
  }
  // Set equality works both ways: a kind left out fails, and so does a twelfth.
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(GameTables, SoundHoldsEverySoundTheGamePlays) {
  const gmTable t = LoadTable("sound");
  ExpectFieldTypes(t, {{"_Name", kString}, {"_Type", kInt}, {"_Volume", kFloat}, {"_Loop", kInt},
                       {"_ObjectPath", kString}});
  std::map<std::string, int> kinds;
  for (std::int32_t id : t.GetTableIDList()) {
    const std::string name = t.ItemID2Value<std::string>(id, "_Name");
    EXPECT_TRUE(kinds.emplace(name, t.ItemID2Value<int>(id, "_Type")).second) << name;
    EXPECT_EQ(t.ItemID2Value<std::string>(id, "_ObjectPath"), "Sounds/" + name);
    const float volume = t.ItemID2Value<float>(id, "_Volume");
    EXPECT_GT(volume, 0.0f);
    EXPECT_LE(volume, 1.0f);
    const bool music = name.starts_with("BGM_");
    // Looping must agree with the name prefix in both directions: music loops, effects do not.
    EXPECT_EQ(t.ItemID2Value<int>(id, "_Loop") != 0, music) << name;
  }
  const std::map<std::string, int> expected = {
      {"Ui_Btn001", 2},  {"Point_001", 2},  {"Die_001", 2}, {"Drag_001", 2},
      {"Random_001", 2}, {"Gift_001", 2},   {"NewBest_001", 2}, {"BGM_001", 1}, {"BGM_Ingame001", 1}};
  // A sound added to the table fails here until it is listed above with its type.
  EXPECT_EQ(kinds, expected);
}

TEST(GameTables, StringFilesHoldTheSameMessagesInEveryLanguage) {
  std::set<int> reference;
  for (const char* lang : {"kor", "en", "jp", "cn1", "cn2"}) {
    SCOPED_TRACE(lang);
    pugi::xml_document doc;
    const std::string text = ReadAsset(std::string("Tables/UIString_") + lang + ".xml");
    ASSERT_TRUE(doc.load_string(text.c_str()));
    ASSERT_STREQ(doc.document_element().name(), "messages");
    std::set<int> mids;
    for (const pugi::xpath_node& node : doc.select_nodes("//message")) {
      // A missing mid reads as -1 and fails the check below.
      const int mid = node.node().attribute("mid").as_int(-1);
      EXPECT_GT(mid, 0);
      EXPECT_TRUE(mids.insert(mid).second) << mid;
      EXPECT_FALSE(std::string(node.node().text().get()).empty()) << mid;
    }
    EXPECT_GE(mids.size(), 30u);
    // The first language with messages becomes the reference, so it compares equal to itself and
    // the later ones are measured against it.
    if (reference.empty()) reference = mids;
    EXPECT_EQ(mids, reference);
  }
}

}  // namespace
}  // namespace reef
