// The table list: loading, names, missing and failed tables.
#include <gtest/gtest.h>

#include "data/gmTableSystem.h"
#include "tests/data/SystemFixture.h"
#include "tests/data/TableBytes.h"

namespace {

using reef::test::TableBytes;

// Builds a table with the single field _Value and one row, item id 1. The value is written last,
// so cutting bytes off the end damages the row and leaves the header whole. A flag other than 0
// makes the table fail to load.
std::string OneRowTable(int value, std::int16_t flag = 0) {
  TableBytes b;
  b.I16(flag).I16(0).I16(1).I32(1).Field("_Value", 3).I32(1).I32(value);
  return b.Bytes();
}

class TableSystemTest : public reef::test::SystemFixture {
 protected:
  reef::gmTableSystem* tables = nullptr;
  // The base SetUp runs first, since the component is added to the object of the fixture.
  void SetUp() override {
    SystemFixture::SetUp();
    tables = object->AddComponent<reef::gmTableSystem>();
    tables->Init();
  }
};

// "Fish" is found as "fish" and as "FISH", and both give the same table object. The exp table sits
// inside a Group element and is found all the same. An empty name and a name that is not listed
// both answer null.
TEST_F(TableSystemTest, NamesAreCaseInsensitiveAndNestedTablesCount) {
  Write("Tables/TableList.xml",
        R"(<TableList><Table Name="Fish" FileName="Tables/fish"/><Group><Table Name="exp" FileName="Tables/exp"/></Group></TableList>)");
  Write("Tables/fish.bytes", OneRowTable(7));
  Write("Tables/exp.bytes", OneRowTable(9));
  EXPECT_GT(RunRestore(*tables), 0);
  EXPECT_TRUE(tables->IsAvailable());
  ASSERT_NE(tables->GetTable("fish"), nullptr);
  EXPECT_EQ(tables->GetTable("FISH"), tables->GetTable("fish"));
  EXPECT_EQ(tables->GetTable("fish")->ItemID2Value<int>(1, "_Value"), 7);
  EXPECT_EQ(tables->GetTable("exp")->ItemID2Value<int>(1, "_Value"), 9);
  EXPECT_EQ(tables->GetTable(""), nullptr);
  EXPECT_EQ(tables->GetTable("ground"), nullptr);
}

// A listed table whose file is absent costs one error in the log but leaves the system available,
// unlike a file that is there and damaged.
TEST_F(TableSystemTest, MissingFileIsLoggedAndSkippedWithoutAFrame) {
  Write("Tables/TableList.xml",
        R"(<TableList><Table Name="a" FileName="Tables/a"/><Table Name="b" FileName="Tables/nope"/><Table Name="c" FileName="Tables/c"/></TableList>)");
  Write("Tables/a.bytes", OneRowTable(1));
  Write("Tables/c.bytes", OneRowTable(3));
  EXPECT_EQ(RunRestore(*tables), 2);  // one frame per stored table
  EXPECT_TRUE(tables->IsAvailable());
  EXPECT_EQ(ErrorCount(), 1);
  EXPECT_TRUE(engine::Log::CapturedContains("Can't find Table : Tables/nope"));
  EXPECT_NE(tables->GetTable("a"), nullptr);
  EXPECT_NE(tables->GetTable("c"), nullptr);
}

TEST_F(TableSystemTest, DamagedTablesAreEachLoggedAndTheOthersStillLoad) {
  // b has a non-zero format flag, c is cut inside its row; a and d are sound.
  Write("Tables/TableList.xml",
        R"(<TableList><Table Name="a" FileName="Tables/a"/><Table Name="b" FileName="Tables/b"/>)"
        R"(<Table Name="c" FileName="Tables/c"/><Table Name="d" FileName="Tables/d"/></TableList>)");
  Write("Tables/a.bytes", OneRowTable(1));
  Write("Tables/b.bytes", OneRowTable(2, 1));
  const std::string cut = OneRowTable(3);
  // Half of the four-byte value is missing, so the header and the item id still read well and the
  // error names row 0.
  Write("Tables/c.bytes", cut.substr(0, cut.size() - 2));
  Write("Tables/d.bytes", OneRowTable(4));
  EXPECT_EQ(RunRestore(*tables), 2) << "a damaged table costs no frame";
  // A single table that fails makes the whole system unavailable, although a and d stay usable.
  EXPECT_FALSE(tables->IsAvailable());
  EXPECT_EQ(ErrorCount(), 2);
  EXPECT_TRUE(engine::Log::CapturedContains("Load Failed Table : b"));
  EXPECT_TRUE(engine::Log::CapturedContains("Load Failed Table : c (Tables/c: data ends inside row 0"));
  EXPECT_EQ(tables->GetTable("b"), nullptr);
  EXPECT_EQ(tables->GetTable("c"), nullptr);
  // ASSERT ends the test here on null, before the next line would dereference it.
  ASSERT_NE(tables->GetTable("d"), nullptr);
  EXPECT_EQ(tables->GetTable("d")->ItemID2Value<int>(1, "_Value"), 4);
  EXPECT_EQ(tables->GetTable("a")->ItemID2Value<int>(1, "_Value"), 1);
}

// The first run finds no list at all, the second a list whose root is Tables instead of TableList.
// The file of table a is sound, so only the root can be the reason that it is not loaded. Neither
// case writes to the log.
TEST_F(TableSystemTest, WrongDocumentElementOrMissingListLoadsNothingSilently) {
  RunRestore(*tables);
  EXPECT_FALSE(tables->IsAvailable());
  Write("Tables/TableList.xml", R"(<Tables><Table Name="a" FileName="Tables/a"/></Tables>)");
  Write("Tables/a.bytes", OneRowTable(1));
  RunRestore(*tables);
  EXPECT_FALSE(tables->IsAvailable());
  EXPECT_EQ(tables->GetTable("a"), nullptr);
  EXPECT_TRUE(engine::Log::Captured().empty());
}

// "a" and "A" are the same name because case is ignored, so the second entry is a duplicate. It
// stops the loading and leaves the system unavailable, but the table stored before it stays and
// can be read.
TEST_F(TableSystemTest, DuplicateNamesAndUnknownIndexFields) {
  Write("Tables/TableList.xml",
        R"(<TableList><Table Name="a" FileName="Tables/a" InverseSearchField="_Nope"/><Table Name="A" FileName="Tables/a"/></TableList>)");
  Write("Tables/a.bytes", OneRowTable(1));
  RunRestore(*tables);  // the second "a" ends the task with an error (logged by the task runner)
  EXPECT_FALSE(tables->IsAvailable());
  ASSERT_NE(tables->GetTable("a"), nullptr);  // an unknown index field has no effect
  EXPECT_EQ(tables->GetTable("a")->ItemID2Value<int>(1, "_Value"), 1);
  EXPECT_TRUE(engine::Log::CapturedContains("twice"));
}

}  // namespace
