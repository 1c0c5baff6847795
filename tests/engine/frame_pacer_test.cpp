// The frame pacer: deadlines a period apart whatever a frame took, a fresh start after a stall,
// and no waiting at all for "as fast as the display allows".
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/platform/FramePacer.h"

using engine::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacerTest, DeadlinesFollowEachOtherByOnePeriodWhateverTheFrameTook) {
  FramePacer pacer;
  pacer.Wait(20);
  const FramePacer::Clock::time_point first = pacer.Deadline();
  EXPECT_GE(FramePacer::Clock::now(), first);  // slept to it
  std::this_thread::sleep_for(4ms);  // a frame that takes a while
  pacer.Wait(20);
  EXPECT_EQ(pacer.Deadline() - first, 50ms);
  EXPECT_GE(FramePacer::Clock::now(), pacer.Deadline());
}

TEST(FramePacerTest, AStallStartsTheCountAgainInsteadOfABurst) {
  FramePacer pacer;
  pacer.Wait(200);
  std::this_thread::sleep_for(30ms);  // six periods late
  const auto before = FramePacer::Clock::now();
  pacer.Wait(200);
  EXPECT_LE(pacer.Deadline(), FramePacer::Clock::now());
  EXPECT_GE(pacer.Deadline(), before);  // from now, not from the missed deadlines
}

TEST(FramePacerTest, NoRateMeansNoWait) {
  FramePacer pacer;
  pacer.Wait(0);
  EXPECT_EQ(pacer.Deadline(), FramePacer::Clock::time_point{});
  pacer.Wait(-3);
  EXPECT_EQ(pacer.Deadline(), FramePacer::Clock::time_point{});
}
