/*
 * Compares Obscured numbers with plain ones by running the same expression on both from the same
 * start, then checking the result and the value left behind. The tables of operations come from
 * one macro, so an expression cannot differ between the two sides. The remaining tests cover
 * extreme values, copying, conversion between int and float, formatting and the bytes an
 * Obscured<int> occupies in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/Obscured.h"

using engine::Obscured;

namespace {

// One operation applied to a plain number and to an obscured one starting at the same value:
// both must end equal and the operation must answer the same.
template <typename T>
struct Op {
  const char* name;
  std::function<double(T&)> plain;
  std::function<double(Obscured<T>&)> obscured;
};

// The expression is pasted into two lambdas whose parameter is named x, so it has to use that
// name. The cast to double gives int, float and bool results one common function type, and int and
// float values pass through it exactly.
#define REEF_OP(T, expr) \
  Op<T> { #expr, [](T& x) { return static_cast<double>(expr); }, [](Obscured<T>& x) { return static_cast<double>(expr); } }

TEST(Obscured, IntBehavesAsAPlainInt) {
  const std::vector<Op<int>> ops = {
      REEF_OP(int, x + 3),      REEF_OP(int, 3 + x),      REEF_OP(int, x - 10),    REEF_OP(int, x * -4),
      REEF_OP(int, x / 4),      REEF_OP(int, x % 5),      REEF_OP(int, -x),        REEF_OP(int, x + 0.5),
      REEF_OP(int, x / 2.0f),   REEF_OP(int, x += 5),     REEF_OP(int, x -= 50),   REEF_OP(int, x *= 3),
      REEF_OP(int, x /= 4),     REEF_OP(int, x %= 7),     REEF_OP(int, x += 2.7),  REEF_OP(int, x -= 0.5f),
      REEF_OP(int, x *= 1.5),   REEF_OP(int, x &= 6),     REEF_OP(int, x |= 8),    REEF_OP(int, x ^= 5),
      REEF_OP(int, x <<= 2),    REEF_OP(int, x >>= 1),    REEF_OP(int, ++x),       REEF_OP(int, x++),
      REEF_OP(int, --x),        REEF_OP(int, x--),        REEF_OP(int, x == 17),   REEF_OP(int, x != 17),
      REEF_OP(int, x < 18),     REEF_OP(int, x <= 17),    REEF_OP(int, x > 16.5),  REEF_OP(int, x >= 18),
      REEF_OP(int, 17 == x),    REEF_OP(int, x = 99),     REEF_OP(int, x = -3),    REEF_OP(int, x ? 1 : 2),
      REEF_OP(int, x & 3),      REEF_OP(int, x << 3),
  };
  // The starts exercise both signs and zero. From -9, division and remainder round toward zero: x
  // / 4 gives -2 and x % 5 gives -4. From 17, x += 2.7 computes 19.7 and stores 19.
  for (int start : {17, 0, -9}) {
    for (const auto& op : ops) {
      SCOPED_TRACE(std::string(op.name) + " from " + std::to_string(start));
      // A new pair for each operation keeps one operation's changes out of the next.
      int plain = start;
      Obscured<int> obscured = start;
      double plainResult = op.plain(plain);
      double obscuredResult = op.obscured(obscured);
      EXPECT_EQ(obscuredResult, plainResult);
      // The result alone is not enough: x++ from 17 answers 17 but must leave 18.
      EXPECT_EQ(static_cast<int>(obscured), plain);
    }
  }
}

TEST(Obscured, FloatBehavesAsAPlainFloat) {
  // The comparison below is exact, so the obscured float has to round at the same points as the
  // plain one. 1e-40f is subnormal and would become 0 if it were flushed.
  const std::vector<Op<float>> ops = {
      REEF_OP(float, x + 0.25f),  REEF_OP(float, 2 * x),      REEF_OP(float, x - 1),     REEF_OP(float, x / 3.0f),
      REEF_OP(float, -x),         REEF_OP(float, x += 0.1f),  REEF_OP(float, x -= 2),    REEF_OP(float, x *= 1.5),
      REEF_OP(float, x /= 7),     REEF_OP(float, ++x),        REEF_OP(float, x++),       REEF_OP(float, --x),
      REEF_OP(float, x--),        REEF_OP(float, x == 2.5f),  REEF_OP(float, x < 3),     REEF_OP(float, x >= 2.5),
      REEF_OP(float, x > -1.0f),  REEF_OP(float, x = 0.35f),  REEF_OP(float, x = 1e-40f), REEF_OP(float, x * x),
  };
  for (float start : {2.5f, 0.0f, -0.75f}) {
    for (const auto& op : ops) {
      SCOPED_TRACE(std::string(op.name) + " from " + std::to_string(start));
      float plain = start;
      Obscured<float> obscured = start;
      double plainResult = op.plain(plain);
      double obscuredResult = op.obscured(obscured);
      EXPECT_EQ(obscuredResult, plainResult);
      EXPECT_EQ(static_cast<float>(obscured), plain);
    }
  }
}

TEST(Obscured, SpecialValuesSurviveExactly) {
  for (int v : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1}) {
    Obscured<int> o = v;
    EXPECT_EQ(o.Value(), v);
  }
  // NaN is unequal even to itself, so EXPECT_EQ cannot check it.
  Obscured<float> nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(nan.Value()));
  Obscured<float> inf = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(inf.Value(), -std::numeric_limits<float>::infinity());
  // -0.0f equals 0.0f in a comparison; only the sign bit shows whether it was kept.
  Obscured<float> negZero = -0.0f;
  EXPECT_TRUE(std::signbit(negZero.Value()));
}

TEST(Obscured, CopiesAssignmentsAndContainersKeepTheValue) {
  Obscured<int> a = 41;
  Obscured<int> b = a;
  Obscured<int> c;
  EXPECT_EQ(c, 0);
  c = b;
  // Changing b after both copies were taken shows that a and c share no state with it.
  ++b;
  EXPECT_EQ(a, 41);
  EXPECT_EQ(b, 42);
  EXPECT_EQ(c, 41);
  EXPECT_EQ(a + b, 83);
  EXPECT_TRUE(a < b);
  std::vector<Obscured<int>> owned = {3, 7, 12};
  owned.push_back(a);
  int sum = 0;
  for (int id : owned) sum += id;
  EXPECT_EQ(sum, 63);
  Obscured<float> f = a;  // int to float, as with plain numbers
  EXPECT_EQ(f, 41.0f);
  f = b;
  EXPECT_EQ(f, 42.0f);
  c = Obscured<float>(2.9f);  // float to int truncates, as with plain numbers
  EXPECT_EQ(c, 2);
  EXPECT_EQ(fmt::format("{} {:.2f}", a, Obscured<float>(0.5f)), "41 0.50");
}

// The plain value is not what memory holds, and each instance masks differently.
TEST(Obscured, MemoryHoldsNeitherThePlainValueNorACommonMask) {
  constexpr int kValue = 123456;
  // The vector fills itself with 64 copies of one prototype, so the words can differ only if
  // copying picks a new mask.
  std::vector<Obscured<int>> values(64, Obscured<int>(kValue));
  int plainInMemory = 0;
  std::vector<std::uint32_t> words;
  for (const auto& v : values) {
    std::uint32_t raw[2];
    // Copying the raw bytes bypasses the conversion operators and shows what memory holds.
    std::memcpy(raw, &v, sizeof raw);
    plainInMemory += raw[0] == static_cast<std::uint32_t>(kValue) || raw[1] == static_cast<std::uint32_t>(kValue);
    words.push_back(raw[0]);
    EXPECT_EQ(v, kValue);
  }
  EXPECT_EQ(plainInMemory, 0);
  std::sort(words.begin(), words.end());
  // std::unique drops only neighbouring duplicates, hence the sort. At least 61 of the 64 words
  // must be distinct, which leaves a little room for chance collisions.
  EXPECT_GT(std::unique(words.begin(), words.end()) - words.begin(), 60);
}

}  // namespace
