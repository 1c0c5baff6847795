/*
 * Checks the text FormatText and AppendGrouped produce for numbers: digit grouping, rounding,
 * placeholder filling and locale separators. The first two tests run tables of cases and print the
 * failing input; the others compare single calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/widgets/NumberFormat.h"

namespace {

using engine::FormatText;

// The smallest 64-bit value is included because its magnitude does not fit the signed type, so
// simply negating it would overflow.
TEST(NumberFormat, GroupsThousandsWithN0) {
  struct Case {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},           {7, "7"},           {999, "999"},         {1000, "1,000"},
      {1200, "1,200"},    {12345, "12,345"},  {999999, "999,999"},  {1000000, "1,000,000"},
      {-1, "-1"},         {-1000, "-1,000"},  {-123456, "-123,456"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText("{0:n0}", {c.value}), c.text) << c.value;
}

// A value that rounds to zero loses its sign, so -0.4 gives "0". Without a digit count, n prints
// two decimals.
TEST(NumberFormat, DecimalsRoundHalfAwayFromZero) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"{0:n0}", 1234.5, "1,235"}, {"{0:n0}", -1234.5, "-1,235"}, {"{0:n2}", 1234.5, "1,234.50"},
      {"{0:N1}", 0.05, "0.1"},     {"{0:n0}", -0.4, "0"},         {"{0:n}", 1e6, "1,000,000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, {c.value}), c.text) << c.pattern << " " << c.value;
}

TEST(NumberFormat, FillsPlaceholdersOfPanelTexts) {
  EXPECT_EQ(FormatText("SCORE\n{0}", {std::int64_t{42}}), "SCORE\n42");
  EXPECT_EQ(FormatText("{0} ({1}/{2})", {"Play 3 times", 1, 3}), "Play 3 times (1/3)");
  EXPECT_EQ(FormatText("({0}/{1})", {12.5, 40.0}), "(12.5/40)");  // shortest form, no trailing zeros
  EXPECT_EQ(FormatText("{{0}} {0}%", {12}), "{0} 12%");
}

TEST(NumberFormat, KeepsPlaceholdersItCannotFill) {
  // Left as written: index 1 has no argument, x2 is not a supported format, and the last brace is
  // never closed.
  EXPECT_EQ(FormatText("{1} and {0:x2} and {0", {5}), "{1} and {0:x2} and {0");
  EXPECT_EQ(FormatText("{0:n0}", {"text"}), "{0:n0}");
}

TEST(NumberFormat, UsesTheLocaleSeparators) {
  // The group separator comes first, then the decimal one.
  engine::NumberLocale german{".", ","};
  std::string out;
  engine::AppendGrouped(out, 1234567.891, 2, german);
  EXPECT_EQ(out, "1.234.567,89");
}

}  // namespace
