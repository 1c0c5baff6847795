// Damaged copies of the real tables: every load ends in a clean result or a gmTableError.
#include <gtest/gtest.h>

#include <random>

#include "data/gmTable.h"
#include "tests/data/AssetFiles.h"

namespace reef {
namespace {

enum class Outcome { Loaded, Refused, Error };

// Loads and, when it loads, reads every value back, so a broken index shows under the sanitizers.
Outcome LoadDamaged(const std::string& bytes) {
  gmTable t;
  t.SetInverseSearchField("_Name;_Type");
  try {
    if (!t.Load(bytes, "damaged")) return Outcome::Refused;
  } catch (const gmTableError&) {
    return Outcome::Error;
  }
  for (std::int32_t id : t.GetTableIDList())
    for (const std::string& field : t.GetFieldList())
      if (const gmTableValue* v = t.FindValue(id, field)) (void)gmTable::ValueText(*v);
  return Outcome::Loaded;
}

class TableMutation : public testing::TestWithParam<const char*> {};

TEST_P(TableMutation, TruncatedCopiesLoadOrRaise) {
  const std::string bytes = test::ReadAsset(std::string("Tables/") + GetParam() + ".bytes");
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(LoadDamaged(bytes), Outcome::Loaded);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // Every proper prefix cuts the last row short, so each one must be refused with an error.
    EXPECT_EQ(LoadDamaged(bytes.substr(0, n)), Outcome::Error) << "prefix " << n;
  }
}

TEST_P(TableMutation, ByteFlippedCopiesLoadOrRaise) {
  const std::string bytes = test::ReadAsset(std::string("Tables/") + GetParam() + ".bytes");
  ASSERT_FALSE(bytes.empty());
  std::mt19937 rng(0x5EEDu + static_cast<unsigned>(bytes.size()));
  std::uniform_int_distribution<std::size_t> pos(0, bytes.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  std::uniform_int_distribution<int> flips(1, 4);
  int outcomes[3] = {0, 0, 0};
  for (int copy = 0; copy < 2000; ++copy) {
    std::string damaged = bytes;
    for (int f = flips(rng); f > 0; --f) damaged[pos(rng)] = static_cast<char>(value(rng));
    ++outcomes[static_cast<int>(LoadDamaged(damaged))];
  }
  // Both ends are reached: many copies still load, many are refused.
  EXPECT_GT(outcomes[static_cast<int>(Outcome::Loaded)], 0);
  EXPECT_GT(outcomes[static_cast<int>(Outcome::Error)], 0);
}

INSTANTIATE_TEST_SUITE_P(GameTables, TableMutation,
                         testing::Values("fish", "ground", "exp", "challenge", "sound"));

}  // namespace
}  // namespace reef
