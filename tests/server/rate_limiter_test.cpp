// Token buckets: burst, refill, independence of keys, the written form of a limit.
#include <gtest/gtest.h>

#include "server/RateLimiter.h"

namespace rankd {
namespace {

TEST(RateLimiter, SpendsTheBurstThenRefillsAtTheRate) {
  RateLimiter limiter(RateLimit{3, 30});  // one token back every 10 s
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", 100.0), 0);
  EXPECT_EQ(limiter.Take("a", 100.0), 10);
  EXPECT_EQ(limiter.Take("a", 104.0), 6);
  EXPECT_EQ(limiter.Take("b", 104.0), 0);  // keys are independent
  EXPECT_EQ(limiter.Take("a", 110.0), 0);
  EXPECT_EQ(limiter.Take("a", 110.0), 10);
  // A long pause fills the bucket to the burst, never above it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", 10'000.0), 0);
  EXPECT_GT(limiter.Take("a", 10'000.0), 0);
}

TEST(RateLimiter, ForgetsKeysThatFilledUpAgain) {
  RateLimiter limiter(RateLimit{2, 10});
  for (int i = 0; i < 1000; ++i) limiter.Take("k" + std::to_string(i), 1.0);
  EXPECT_GE(limiter.TrackedKeys(), 1000u);
  // Later traffic sweeps the buckets that are full again; the new keys stay.
  for (int i = 0; i < 200; ++i) limiter.Take("fresh" + std::to_string(i), 100.0);
  EXPECT_EQ(limiter.TrackedKeys(), 200u);
}

TEST(RateLimit, ParsesCountPerSeconds) {
  ASSERT_TRUE(RateLimit::Parse("30/120"));
  EXPECT_EQ(RateLimit::Parse("30/120")->burst, 30);
  EXPECT_EQ(RateLimit::Parse("30/120")->periodSeconds, 120);
  for (const char* bad : {"", "30", "30/", "/120", "0/120", "30/0", "-1/5", "3.5/10", "30/120x"}) {
    EXPECT_FALSE(RateLimit::Parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace rankd
