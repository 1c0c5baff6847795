/*
 * Checks the table compiler from its parts up to the finished tool. CSV text goes through
 * ParseTableCsv into a TableSource, WriteTable turns that into bytes, and gmTable loads them
 * again, so a disagreement between writer and reader shows up as a wrong value. Faulty sources are
 * checked by the line, column and text of the error they raise. The last tests run the tablec
 * program through the shell, so it has to be built before they start, and each of them works in
 * its own temporary folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/gmTable.h"
#include "tools/tablec/TableSource.h"
#include "tools/tablec/TableSourceError.h"
#include "tools/tablec/TableWriter.h"

namespace reef {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A failed load is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value; the caller then goes on with whatever the table holds. A faulty source throws from
// ParseTableCsv instead.
gmTable Compile(std::string_view csv) {
  gmTable t;
  EXPECT_TRUE(t.Load(tablec::WriteTable(tablec::ParseTableCsv(csv, "t.csv")), "t"));
  return t;
}

// The text mixes what a spreadsheet may export: a byte order mark, both kinds of line end, a blank
// line, quoted cells with a comma, doubled quotes or a line break, a plus sign, spaces around a
// number, and a last row without a line end.
TEST(TableCompiler, RoundTripKeepsRowsValuesAndOrder) {
  const std::string csv =
      "\xEF\xBB\xBFid,_Name:String,_Point:Integer,_Rate:Percent,_Speed:Float,_On:Boolean,"
      "_Size:Byte,_Small:Integer16,_Any:Unknown\r\n"
      "7,\"Clown, the \"\"first\"\"\",100,0.25,-1.5,true,255,-32768,-2147483648\r\n"
      "3,\xEB\xB3\xB5\xEC\x96\xB4 \xE3\x83\x95\xE3\x82\xB0,-5,1,2.5e3,0,0,32767,2147483647\n"
      "\n"
      "5,\"two\nlines\",+42, 0.5 ,3,FALSE,7,1,0\n"
      "9,,0,0,0,1,1,1,1";
  gmTable t = Compile(csv);
  EXPECT_THAT(t.GetFieldList(), ElementsAre("_Name", "_Point", "_Rate", "_Speed", "_On", "_Size",
                                            "_Small", "_Any"));
  // The ids keep the order of the source and are not sorted; the blank line makes no row.
  EXPECT_THAT(t.GetTableIDList(), ElementsAre(7, 3, 5, 9));
  EXPECT_EQ(t.ItemID2Value<std::string>(7, "_Name"), "Clown, the \"first\"");
  EXPECT_EQ(t.ItemID2Value<std::string>(3, "_Name"), "\xEB\xB3\xB5\xEC\x96\xB4 \xE3\x83\x95\xE3\x82\xB0");
  EXPECT_EQ(t.ItemID2Value<std::string>(5, "_Name"), "two\nlines");
  ASSERT_NE(t.FindValue(9, "_Name"), nullptr);  // an empty cell is an empty string
  EXPECT_EQ(t.ItemID2Value<std::string>(9, "_Name"), "");
  EXPECT_EQ(t.ItemID2Value<int>(7, "_Point"), 100);
  EXPECT_EQ(t.ItemID2Value<int>(3, "_Point"), -5);
  EXPECT_EQ(t.ItemID2Value<int>(5, "_Point"), 42);
  // The fractions used here are exact in binary, so the floats can be compared for equality
  // without a tolerance.
  EXPECT_EQ(t.ItemID2Value<float>(7, "_Rate"), 0.25f);
  EXPECT_EQ(t.ItemID2Value<float>(5, "_Rate"), 0.5f);
  EXPECT_EQ(t.ItemID2Value<float>(7, "_Speed"), -1.5f);
  EXPECT_EQ(t.ItemID2Value<float>(3, "_Speed"), 2500.0f);
  EXPECT_TRUE(t.ItemID2Value<bool>(7, "_On"));
  EXPECT_FALSE(t.ItemID2Value<bool>(5, "_On"));
  EXPECT_EQ(t.ItemID2Value<std::uint8_t>(7, "_Size"), 255);
  EXPECT_EQ(t.ItemID2Value<std::int16_t>(7, "_Small"), -32768);
  EXPECT_EQ(t.ItemID2Value<std::int16_t>(3, "_Small"), 32767);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int, so the
  // literal with a minus sign would have a wider type.
  EXPECT_EQ(t.ItemID2Value<int>(7, "_Any"), -2147483647 - 1);
  EXPECT_EQ(t.ItemID2Value<int>(3, "_Any"), 2147483647);
}

// A header without rows is valid. The id column is not counted as a field, which leaves one field
// here.
TEST(TableCompiler, HeaderOnlyMakesAnEmptyTable) {
  gmTable t = Compile("id,_A:Integer\n");
  EXPECT_EQ(t.GetItemCount(), 0);
  EXPECT_EQ(t.GetFieldCount(), 1);
}

// One faulty source and the error it must raise. Line and column count from 1, and the column
// counts cells, not characters: in "1,12x" the bad value is column 2. The message is only a part
// of the full text.
struct ErrorCase {
  const char* name;
  const char* csv;
  int line;
  int column;
  const char* message;
};

TEST(TableCompiler, ErrorsNameLineAndColumn) {
  const std::vector<ErrorCase> cases = {
      {"Empty", "", 1, 1, "no header"},
      {"NoType", "id,_A\n", 1, 2, "is not fieldName:Type"},
      {"UnknownType", "id,_A:Integer,_B:Double\n", 1, 3, "unknown type \"Double\""},
      {"EmptyName", "id,:Integer\n", 1, 2, "empty name"},
      {"DuplicateField", "id,_A:Integer,_A:String\n", 1, 3, "already column 2"},
      {"IdNotInteger", "id:String,_A:Integer\n", 1, 1, "item id column"},
      {"BadInteger", "id,_A:Integer\n1,12x\n", 2, 2, "bad Integer value \"12x\" for field _A"},
      {"IntegerTooBig", "id,_A:Integer\n1,2147483648\n", 2, 2, "bad Integer value"},
      {"EmptyInteger", "id,_A:Integer\n1,\n", 2, 2, "bad Integer value"},
      {"ByteRange", "id,_A:Byte\n1,256\n", 2, 2, "bad Byte value"},
      {"NegativeByte", "id,_A:Byte\n1,-1\n", 2, 2, "bad Byte value"},
      {"ShortRange", "id,_A:Integer16\n1,40000\n", 2, 2, "bad Integer16 value"},
      {"BadFloat", "id,_A:Float\n1,abc\n", 2, 2, "bad Float value"},
      {"NotFinite", "id,_A:Percent\n1,inf\n", 2, 2, "bad Percent value"},
      {"BadBoolean", "id,_A:Boolean\n1,yes\n", 2, 2, "bad Boolean value"},
      {"BadId", "id,_A:Integer\n1,1\nx,2\n", 3, 1, "bad item id \"x\""},
      {"DuplicateId", "id,_A:Integer\n4,1\n5,1\n4,2\n", 4, 1, "item id 4 is already on line 2"},
      {"TooFewCells", "id,_A:Integer,_B:Integer\n1,2\n", 2, 3, "has 2 cells, the header 3"},
      {"TooManyCells", "id,_A:Integer\n1,2,3\n", 2, 3, "has 3 cells, the header 2"},
      {"Unterminated", "id,_A:String\n1,\"open\n2,x\n", 2, 2, "unterminated quoted cell"},
      {"TextAfterQuote", "id,_A:String\n1,\"a\"b\n", 2, 2, "after the closing quote"},
      {"QuoteInsideCell", "id,_A:String\n1,a\"b\n", 2, 2, "quote inside an unquoted cell"},
      {"NotUtf8", "id,_A:String\n1,\xC3\x28\n", 2, 2, "not UTF-8"},
      {"Surrogate", "id,_A:String\n1,\xED\xA0\x80\n", 2, 2, "not UTF-8"},
      {"LineAfterMultiLineCell", "id,_A:String,_B:Integer\n1,\"a\nb\nc\",1\n2,x,q\n", 5, 3,
       "bad Integer value"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      tablec::ParseTableCsv(c.csv, "t.csv");
      // ADD_FAILURE does not end the test, so the remaining cases still run; the trace above tells
      // which case failed.
      ADD_FAILURE() << "no error";
    } catch (const tablec::TableSourceError& e) {
      EXPECT_EQ(e.File(), "t.csv");
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.Column(), c.column);
      EXPECT_THAT(e.Message(), HasSubstr(c.message));
    }
  }
}

// The source is built by hand, so the values reach the checks of the writer without passing the
// parser.
TEST(TableCompiler, WriterRefusesValuesTheFormatCannotHold) {
  tablec::TableSource source;
  source.fields.push_back({"_S", gmTable::FieldType::String});
  source.rows.push_back({1, {std::string(40000, 'x')}});
  EXPECT_THROW(tablec::WriteTable(source), std::invalid_argument);
  // This replaces the long string, so the second exception can only come from the type of the
  // value.
  source.rows[0].values[0] = std::int32_t{1};  // not of the field's type
  EXPECT_THROW(tablec::WriteTable(source), std::invalid_argument);
}

// The tool itself: exit status, message on stderr, output file.
class TableCompilerTool : public testing::Test {
 protected:
  void SetUp() override {
    // Tools and tests are built into the same folder.
    const char* bin = std::getenv("REEF_BIN_DIR");
    // The environment variable wins over the folder of the running test program. That folder is
    // read from /proc, which ties the fallback to Linux.
    const std::filesystem::path dir =
        bin ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    m_Tool = dir / "tablec";
    // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
    // once and clearly.
    ASSERT_TRUE(std::filesystem::exists(m_Tool)) << m_Tool;
    // The test name is part of the path, which keeps tests that run at the same time out of each
    // other's files.
    m_Dir = std::filesystem::temp_directory_path() /
            ("tablec_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_Dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }

  // Returns what std::system gives, which on Linux is a wait status and not the plain exit code,
  // so callers should compare it with 0 only. The paths are quoted because the temporary folder
  // may contain spaces.
  int Run(const std::string& csv, std::string& err) {
    const auto in = m_Dir / "in.csv";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the tool reads it.
    std::ofstream(in, std::ios::binary) << csv;
    const auto errFile = m_Dir / "err.txt";
    const std::string cmd = "\"" + m_Tool.string() + "\" \"" + in.string() + "\" \"" +
                            Out().string() + "\" 2> \"" + errFile.string() + "\"";
    const int status = std::system(cmd.c_str());
    std::ifstream e(errFile);
    std::stringstream s;
    s << e.rdbuf();
    err = s.str();
    return status;
  }
  // Nothing in the fixture creates the folder "sub"; the tool has to do it.
  std::filesystem::path Out() const { return m_Dir / "sub" / "out.bytes"; }

  std::filesystem::path m_Tool;
  std::filesystem::path m_Dir;
};

TEST_F(TableCompilerTool, WritesTheCompiledTable) {
  std::string err;
  const std::string csv = "id,_A:Integer,_B:String\n1,5,x\n";
  ASSERT_EQ(Run(csv, err), 0) << err;
  std::ifstream f(Out(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), tablec::WriteTable(tablec::ParseTableCsv(csv, "in.csv")));
}

TEST_F(TableCompilerTool, FailsWithPositionAndWritesNothing) {
  std::string err;
  EXPECT_NE(Run("id,_A:Integer\n1,5\n2,five\n", err), 0);
  EXPECT_THAT(err, HasSubstr("in.csv:3:2: error: bad Integer value \"five\""));
  EXPECT_FALSE(std::filesystem::exists(Out()));
}

}  // namespace
}  // namespace reef
