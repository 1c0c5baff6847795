/*
 * Pins down how gmTable reads its binary format and answers lookups. The tests build small tables
 * in memory, from a literal example or through TableBytes, load them and then ask for values by
 * row id and field or, through the inverse search, for rows by value. Fields for the inverse
 * search are named before Load, which is when their index is built. Misses in lookups answer
 * defaults and may log a warning, whereas damaged structure raises gmTableError. The fixture
 * captures the log so that both the presence and the absence of warnings can be checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "data/gmTable.h"
#include "engine/core/Log.h"
#include "tests/data/TableBytes.h"

namespace reef {
namespace {

using test::TableBytes;
using testing::ElementsAre;
using testing::HasSubstr;

class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    // The lookup warnings appear in a development build only, so it is switched on before the
    // capture begins.
    engine::Log::SetDevelopmentBuild(true);
    engine::Log::StartCapture();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    // One test turns the development build off; the flag is global, so it is put back for whatever
    // runs next.
    engine::Log::SetDevelopmentBuild(true);
  }
  // Texts of the captured warnings in the order they were logged; lines of other levels are left
  // out.
  static std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const engine::LogLine& line : engine::Log::Captured())
      if (line.level == engine::LogLevel::Warning) out.push_back(line.text);
    return out;
  }
};

// The worked example of the format: fields _Name (String) and _Point (Integer), one row 1, "A", 100.
const std::string kExample = std::string("\x00\x00\x00\x00\x02\x00\x01\x00\x00\x00", 10) +
                             std::string("\x05\x00_Name\x01\x06\x00_Point\x03", 17) +
                             std::string("\x01\x00\x00\x00\x01\x00\x41\x64\x00\x00\x00", 11);

// The example is 38 bytes long: the header takes bytes 0 to 9, the two descriptors 10 to 17 and 18
// to 26, and the row 27 to 37. The tests below cut and patch it by these offsets.
TEST_F(TableTest, LoadsTheWorkedExampleExactly) {
  gmTable t;
  ASSERT_TRUE(t.Load(kExample, "example"));
  EXPECT_EQ(t.GetFieldCount(), 2);
  EXPECT_EQ(t.GetItemCount(), 1);
  EXPECT_THAT(t.GetFieldList(), ElementsAre("_Name", "_Point"));
  EXPECT_THAT(t.GetTableIDList(), ElementsAre(1));
  EXPECT_EQ(t.ItemID2Value<std::string>(1, "_Name"), "A");
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Point"), 100);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(TableTest, NonZeroFormatFlagReadsOnlyTheHeader) {
  std::string bytes = kExample;
  // The low byte of the format flag, which makes the flag 1. Load answers false rather than
  // raising, and the two counts stay readable although no field or row was taken in.
  bytes[0] = 1;
  gmTable t;
  EXPECT_FALSE(t.Load(bytes, "flagged"));
  EXPECT_EQ(t.GetFieldCount(), 2);
  EXPECT_EQ(t.GetItemCount(), 1);
  EXPECT_TRUE(t.GetFieldList().empty());
  EXPECT_FALSE(t.IsExistItem(1));
}

TEST_F(TableTest, SkippedBytesAreIgnored) {
  TableBytes skipped;
  // The skip count of 6 stands before the field and row counts, so those are found only after
  // stepping over six bytes. The view is given its length because the filler holds a zero byte.
  skipped.I16(0).I16(6).Raw(std::string_view("\x01\x02\xFF\x7F\x00\x09", 6)).I16(2).I32(1);
  // The example without its 10 header bytes: the same descriptors and row follow the new header.
  skipped.Raw(std::string_view(kExample).substr(10));
  gmTable a, b;
  ASSERT_TRUE(a.Load(kExample, "plain"));
  ASSERT_TRUE(b.Load(skipped, "skipped"));
  EXPECT_EQ(b.GetFieldList(), a.GetFieldList());
  EXPECT_EQ(b.GetTableIDList(), a.GetTableIDList());
  EXPECT_EQ(*b.FindValue(1, "_Name"), *a.FindValue(1, "_Name"));
  EXPECT_EQ(*b.FindValue(1, "_Point"), *a.FindValue(1, "_Point"));
}

// One field of each type code, then an Integer field after it to show how many bytes were used.
struct TypeCase {
  const char* name;
  std::uint8_t code;
  std::function<void(TableBytes&)> value;  // the bytes of the value in the row
  gmTableValue expected;                   // monostate: the row holds no value
};

TEST_F(TableTest, EachTypeCodeReadsItsWidthAndKeepsItsStoredType) {
  const std::vector<TypeCase> cases = {
      {"Unknown", 0, [](TableBytes& b) { b.I32(-42); }, std::int32_t{-42}},
      {"String", 1, [](TableBytes& b) { b.Str("\xEC\x82\xAC"); }, std::string("\xEC\x82\xAC")},
      {"EmptyString", 1, [](TableBytes& b) { b.Str(""); }, std::string()},
      {"Boolean", 2, [](TableBytes& b) { b.I32(7); }, true},
      {"BooleanZero", 2, [](TableBytes& b) { b.I32(0); }, false},
      {"Integer", 3, [](TableBytes& b) { b.I32(123456); }, std::int32_t{123456}},
      {"Percent", 4, [](TableBytes& b) { b.F32(0.25f); }, 0.25f},
      {"Float", 5, [](TableBytes& b) { b.F32(-1.5f); }, -1.5f},
      {"Byte", 6, [](TableBytes& b) { b.U8(200); }, std::uint8_t{200}},
      {"Integer16", 7, [](TableBytes& b) { b.I16(-300); }, std::int16_t{-300}},
      {"Code8", 8, [](TableBytes&) {}, gmTableValue()},
      {"Code9", 9, [](TableBytes&) {}, gmTableValue()},
      {"Code255", 255, [](TableBytes&) {}, gmTableValue()},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TableBytes b;
    // The row is id 1, the value under test and then 99. If a type code took too many or too few
    // bytes, _After would not read 99. For example, a Boolean takes four bytes and a Byte one.
    b.Header(2, 1).Field("_V", c.code).Field("_After", 3).I32(1);
    c.value(b);
    b.I32(99);
    gmTable t;
    ASSERT_TRUE(t.Load(b, "types"));
    const gmTableValue* v = t.FindValue(1, "_V");
    if (std::holds_alternative<std::monostate>(c.expected)) {
      // A code without a known width takes no bytes and stores nothing, so the lookup finds no
      // value while the next field still reads correctly.
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(*v, c.expected);
    }
    EXPECT_EQ(t.ItemID2Value<int>(1, "_After"), 99);
  }
}

TEST_F(TableTest, TypedReadsMatchOnlyTheStoredType) {
  TableBytes b;
  b.Header(5, 1).Field("_Unknown", 0).Field("_Percent", 4).Field("_Bool", 2).Field("_Byte", 6)
      .Field("_Short", 7);
  // The row id comes first, then one value per field in descriptor order.
  b.I32(1).I32(11).F32(0.25f).I32(7).U8(5).I16(3);
  gmTable t;
  ASSERT_TRUE(t.Load(b, "typed"));
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Unknown"), 11);
  EXPECT_EQ(t.ItemID2Value<float>(1, "_Percent"), 0.25f);
  EXPECT_TRUE(t.ItemID2Value<bool>(1, "_Bool"));
  EXPECT_EQ(t.ItemID2Value<std::uint8_t>(1, "_Byte"), 5);
  EXPECT_EQ(t.ItemID2Value<std::int16_t>(1, "_Short"), 3);
  EXPECT_TRUE(Warnings().empty());

  // Reading a value as another type answers the default and warns each time.
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Bool"), 0);
  // Not even a widening read is converted: the Byte 5 asked for as int answers 0, not 5.
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Byte"), 0);
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Short"), 0);
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Percent"), 0);
  EXPECT_EQ(t.ItemID2Value<float>(1, "_Unknown"), 0.0f);
  EXPECT_EQ(t.ItemID2Value<std::string>(1, "_Unknown"), "");
  EXPECT_EQ(Warnings().size(), 6u);
}

TEST_F(TableTest, MissingValuesAnswerDefaultsWithTheDevelopmentWarning) {
  gmTable t;
  ASSERT_TRUE(t.Load(kExample, "fish"));
  EXPECT_EQ(t.ItemID2Value<int>(99, "_Point"), 0);
  EXPECT_EQ(t.ItemID2Value<std::string>(1, "_Missing"), "");
  EXPECT_EQ(t.ItemID2Value<float>(1, "_Point"), 0.0f);
  // A missing row, a missing field and a value of another type share one message, so the text
  // alone does not tell which of them happened.
  EXPECT_THAT(Warnings(), ElementsAre("EtTable.ItemID2Value(), fish 99 / _Point / fish",
                                      "EtTable.ItemID2Value(), fish 1 / _Missing / fish",
                                      "EtTable.ItemID2Value(), fish 1 / _Point / fish"));

  engine::Log::SetDevelopmentBuild(false);
  EXPECT_EQ(t.ItemID2Value<int>(99, "_Point"), 0);
  EXPECT_EQ(t.Value2ItemIDList("_Name", "Z"), nullptr);
  // Still the three from before: outside a development build the lookups answer the same but log
  // nothing.
  EXPECT_EQ(Warnings().size(), 3u);
}

TEST_F(TableTest, RowOrderIsFileOrder) {
  TableBytes b;
  b.Header(1, 3).Field("_V", 3).I32(7).I32(70).I32(3).I32(30).I32(5).I32(50);
  gmTable t;
  ASSERT_TRUE(t.Load(b, "order"));
  // Ids are neither sorted nor used as positions. Index 1 is the second row of the file, which has
  // id 3.
  EXPECT_THAT(t.GetTableIDList(), ElementsAre(7, 3, 5));
  EXPECT_EQ(t.Index2ItemID(0), 7);
  EXPECT_EQ(t.Index2ItemID(1), 3);
  // One past the last index; like a negative index it answers 0 instead of failing.
  EXPECT_EQ(t.Index2ItemID(3), 0);
  EXPECT_EQ(t.Index2ItemID(-1), 0);
  EXPECT_TRUE(t.IsExistItem(3));
  EXPECT_FALSE(t.IsExistItem(4));
  EXPECT_EQ(t.ItemID2Value<int>(3, "_V"), 30);
}

TEST_F(TableTest, InverseSearchFindsRowsByStoredValue) {
  TableBytes b;
  b.Header(3, 3).Field("_Type", 1).Field("_Name", 1).Field("_Size", 6);
  b.I32(10).Str("A").Str("x").U8(5);
  b.I32(20).Str("B").Str("y").U8(5);
  b.I32(30).Str("A").Str("").U8(6);
  gmTable t;
  // A semicolon separates the field names, and a second call adds to the first, since _Type and
  // _Name are still searchable below. A name the table does not have, such as _Absent, does no
  // harm to the load.
  t.SetInverseSearchField("_Type;_Name");
  t.SetInverseSearchField("_Size;_Absent");
  ASSERT_TRUE(t.Load(b, "inverse"));

  const std::vector<std::int32_t>* a = t.Value2ItemIDList("_Type", "A");
  ASSERT_NE(a, nullptr);
  EXPECT_THAT(*a, ElementsAre(10, 30));
  // The single-row form answers the first matching row in file order, or -1 when there is none.
  // Size 5 is held by rows 10 and 20 and so gives 10.
  EXPECT_EQ(t.Value2ItemID("_Type", std::string("B")), 20);
  EXPECT_EQ(t.Value2ItemID("_Type", "C"), -1);
  EXPECT_EQ(t.Value2ItemID("_Name", ""), 30);  // the empty string is a value
  EXPECT_EQ(t.Value2ItemID("_Type", static_cast<const char*>(nullptr)), -1);
  // A Byte is found only as a Byte.
  EXPECT_EQ(t.Value2ItemID("_Size", 5), -1);
  // The literal 5 is an int, so the type must be spelled out to match the stored Byte.
  EXPECT_EQ(t.Value2ItemID("_Size", std::uint8_t{5}), 10);
  // Not an indexed field of this table.
  EXPECT_EQ(t.Value2ItemID("_Absent", "A"), -1);
  EXPECT_TRUE(Warnings().empty());  // Value2ItemID never logs

  EXPECT_EQ(t.Value2ItemIDList("_Type", "C"), nullptr);
  // The third argument turns the warning off, which is why three misses give only two messages.
  EXPECT_EQ(t.Value2ItemIDList("_Type", "C", false), nullptr);
  EXPECT_EQ(t.Value2ItemIDList("_Size", std::uint8_t{9}), nullptr);
  EXPECT_THAT(Warnings(), ElementsAre("EtTable.Value2ItemIDList(), _Type / C / inverse",
                                      "EtTable.Value2ItemIDList(), _Size / 9 / inverse"));
}

TEST_F(TableTest, InverseSearchPiecesAreNotTrimmed) {
  TableBytes b;
  b.Header(2, 1).Field("_Type", 1).Field("_Name", 1).I32(1).Str("A").Str("N");
  gmTable t;
  // The blank after the semicolon stays part of the name, so " _Name" matches no field and _Name
  // is left without an index. Nothing reports this at load.
  t.SetInverseSearchField("_Type; _Name");
  ASSERT_TRUE(t.Load(b, "blank"));
  EXPECT_EQ(t.Value2ItemID("_Type", "A"), 1);
  EXPECT_EQ(t.Value2ItemID("_Name", "N"), -1);
}

TEST_F(TableTest, ReloadingStartsAfresh) {
  TableBytes other;
  other.Header(1, 1).Field("_X", 3).I32(5).I32(1);
  gmTable t;
  ASSERT_TRUE(t.Load(kExample, "first"));
  // The second load drops the fields, rows and file name of the first; without that, row 1 would
  // still be found.
  ASSERT_TRUE(t.Load(other, "second"));
  EXPECT_THAT(t.GetFieldList(), ElementsAre("_X"));
  EXPECT_THAT(t.GetTableIDList(), ElementsAre(5));
  EXPECT_FALSE(t.IsExistItem(1));
  EXPECT_EQ(t.FileName(), "second");
}

// Damaged files: every one raises gmTableError naming the file, never a crash or a false.
struct BrokenCase {
  const char* name;
  std::string bytes;
  const char* inverse;  // inverse-search fields set before loading
  const char* problem;  // part of the message
};

// Builds a damaged file within one expression of the case list. The result is a copy, so it
// outlives the local builder.
std::string Bytes(const std::function<void(TableBytes&)>& build) {
  TableBytes b;
  build(b);
  return b.Bytes();
}

TEST_F(TableTest, StructuralErrorsRaiseNamingTheFile) {
  // The cuts follow the example's offsets: 28 bytes leave one byte of the row id, 33 leave the
  // length of _Name without its letter, and 35 leave one byte of _Point. A skip of -5 starts at
  // position 4, after the flag and the skip count, and so lands at -1. Cases with zero rows show
  // errors that come from the descriptors or the index alone.
  const std::vector<BrokenCase> cases = {
      {"EmptyFile", "", "", "data ends inside the header"},
      {"HeaderCut", kExample.substr(0, 7), "", "data ends inside the header"},
      {"DescriptorCut", kExample.substr(0, 14), "", "data ends inside field descriptor 0"},
      {"TypeCodeCut", kExample.substr(0, 25), "", "field descriptor 1"},
      {"RowIdCut", kExample.substr(0, 28), "", "data ends inside row 0"},
      {"StringValueCut", kExample.substr(0, 33), "", "row 0 field \"_Name\""},
      {"IntegerValueCut", kExample.substr(0, 35), "", "row 0 field \"_Point\""},
      {"SecondRowMissing", Bytes([](TableBytes& b) { b.Header(1, 2).Field("_V", 3).I32(1).I32(1); }),
       "", "data ends inside row 1"},
      {"NegativeNameLength", Bytes([](TableBytes& b) { b.Header(1, 0).I16(-1).U8(3); }), "",
       "negative byte count"},
      {"NegativeStringValue",
       Bytes([](TableBytes& b) { b.Header(1, 1).Field("_S", 1).I32(1).I16(-2).Raw("ab"); }), "",
       "negative byte count"},
      {"NegativeFieldCount", Bytes([](TableBytes& b) { b.Header(-1, 0); }), "", "negative field count"},
      {"NegativeRowCount", Bytes([](TableBytes& b) { b.Header(0, -3); }), "", "negative row count"},
      {"SkipBeforeStart", Bytes([](TableBytes& b) { b.I16(0).I16(-5).I16(0).I32(0); }), "",
       "moves before the start"},
      {"SkipPastEnd", Bytes([](TableBytes& b) { b.I16(0).I16(100).I16(0).I32(0); }), "",
       "moves past the end"},
      {"DuplicateFieldAtFirstRow",
       Bytes([](TableBytes& b) { b.Header(2, 1).Field("_V", 3).Field("_V", 3).I32(1).I32(1).I32(2); }),
       "", "two fields are named \"_V\""},
      {"DuplicateIndexedField",
       Bytes([](TableBytes& b) { b.Header(2, 0).Field("_V", 3).Field("_V", 5); }), "_V",
       "two fields are named \"_V\""},
      {"DuplicateItemId",
       Bytes([](TableBytes& b) { b.Header(1, 2).Field("_V", 3).I32(4).I32(1).I32(4).I32(2); }), "",
       "two rows have item id 4"},
      {"IndexedFieldWithoutType", Bytes([](TableBytes& b) { b.Header(1, 0).Field("_V", 8); }), "_V",
       "type code 8"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    gmTable t;
    if (*c.inverse) t.SetInverseSearchField(c.inverse);
    // Returning at all, with true or false, counts as a failure. An exception of another type is
    // not caught here and fails the test as well.
    try {
      t.Load(c.bytes, "broken.bytes");
      ADD_FAILURE() << "loaded without an error";
    } catch (const gmTableError& e) {
      EXPECT_EQ(e.FileName(), "broken.bytes");
      EXPECT_THAT(e.what(), HasSubstr("broken.bytes: "));
      EXPECT_THAT(e.Problem(), HasSubstr(c.problem));
    }
  }
}

TEST_F(TableTest, DuplicateFieldsWithoutRowsLoad) {
  // Two descriptors of one name only collide when a row stores them.
  TableBytes b;
  // The same descriptors with one row, or with _V indexed, are refused in the cases above.
  b.Header(2, 0).Field("_V", 3).Field("_V", 3);
  gmTable t;
  EXPECT_TRUE(t.Load(b, "norows"));
  EXPECT_EQ(t.GetItemCount(), 0);
}

TEST_F(TableTest, TrailingBytesAfterTheLastRowAreIgnored) {
  gmTable t;
  // Reading stops once the announced number of rows is in, so the length of the file is not
  // checked against it.
  ASSERT_TRUE(t.Load(kExample + "trailing", "trailing"));
  EXPECT_EQ(t.ItemID2Value<int>(1, "_Point"), 100);
}

}  // namespace
}  // namespace reef
