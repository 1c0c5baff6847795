/*
 * Checks that the display settings follow the stored frame rate after a reset, announce a change
 * only when a value differs from the current one, and report a negative rate as 0. They are static
 * and outlive the test, so it ends with a reset and a stored rate of 60.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Settings.h"
#include "engine/platform/DisplaySettings.h"

using namespace engine;

TEST(DisplaySettingsTest, ChangesAreStoredAndAnnouncedOnce) {
  DisplaySettings::Reset();
  Settings::Get().Set("window.targetFrameRate", 30);
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 30);
  EXPECT_FALSE(DisplaySettings::ScreenNeverSleeps());

  int changes = 0;
  EventToken t = DisplaySettings::Changed().Subscribe([&] { ++changes; });
  DisplaySettings::SetTargetFrameRate(60);
  DisplaySettings::SetTargetFrameRate(60);
  DisplaySettings::SetScreenNeverSleeps(true);
  DisplaySettings::SetScreenNeverSleeps(true);
  // Four calls, two changes: the repeated 60 and the repeated true raise nothing.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 60);
  EXPECT_TRUE(DisplaySettings::ScreenNeverSleeps());
  DisplaySettings::SetTargetFrameRate(-1);  // as fast as the display allows
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 0);
  DisplaySettings::Changed().Unsubscribe(t);
  DisplaySettings::Reset();
  Settings::Get().Set("window.targetFrameRate", 60);
}
