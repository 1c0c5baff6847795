/*
 * Draws 2000 seeded samples to check that Range includes its lower bound and excludes its upper.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace {

TEST(Random, RangesHoldTheirBounds) {
  engine::Random::Seed(7);
  EXPECT_EQ(engine::Random::Range(5, 5), 5);
  // An empty or reversed range answers its first argument, so Range(5, 3) gives 5.
  EXPECT_EQ(engine::Random::Range(5, 3), 5);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = engine::Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawLow |= v == 0;
    sawHigh |= v == 2;
    float f = engine::Random::Value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    ASSERT_LE(engine::Random::InsideUnitSphere().SqrLength(), 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
