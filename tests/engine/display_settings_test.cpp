#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Settings.h"
#include "engine/platform/DisplaySettings.h"

using namespace engine;

namespace {

// Puts "window.targetFrameRate" back as it was when it goes.
struct FrameRateSetting {
  std::optional<int> saved;
  FrameRateSetting() {
    if (Settings::Get().Has("window.targetFrameRate")) saved = Settings::Get().Value<int>("window.targetFrameRate", 60);
  }
  ~FrameRateSetting() {
    if (saved)
      Settings::Get().Set("window.targetFrameRate", *saved);
    else
      Settings::Get().Erase("window.targetFrameRate");
    DisplaySettings::Reset();
  }
  void Set(std::optional<int> fps) {
    if (fps)
      Settings::Get().Set("window.targetFrameRate", *fps);
    else
      Settings::Get().Erase("window.targetFrameRate");
  }
};

}  // namespace

TEST(DisplaySettingsTest, ChangesAreStoredAndAnnouncedOnce) {
  FrameRateSetting setting;
  setting.Set(std::nullopt);
  DisplaySettings::Reset();
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 60);
  EXPECT_FALSE(DisplaySettings::ScreenNeverSleeps());

  int changes = 0;
  EventToken t = DisplaySettings::Changed().Subscribe([&] { ++changes; });
  DisplaySettings::SetTargetFrameRate(30);
  DisplaySettings::SetTargetFrameRate(30);
  DisplaySettings::SetScreenNeverSleeps(true);
  DisplaySettings::SetScreenNeverSleeps(true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 30);
  EXPECT_TRUE(DisplaySettings::ScreenNeverSleeps());
  DisplaySettings::SetTargetFrameRate(-1);  // as fast as the display allows
  EXPECT_EQ(DisplaySettings::TargetFrameRate(), 0);
  DisplaySettings::Changed().Unsubscribe(t);
}

TEST(DisplaySettingsTest, ThePlayersSettingWinsOverTheRateTheGameAsksFor) {
  struct Case {
    std::optional<int> setting;
    std::optional<int> game;  // what the game asks for at start (the framework: 60)
    int rate;
  } cases[] = {
      {std::nullopt, std::nullopt, 60},  // neither: 60
      {std::nullopt, 60, 60},
      {std::nullopt, 0, 0},
      {0, 60, 0},    // "as fast as the display allows", even though the game asks for 60
      {30, 60, 30},
      {144, 60, 144},
      {-5, 60, 60},  // out of the declared range: the default, with a warning
  };
  FrameRateSetting setting;
  for (const Case& c : cases) {
    DisplaySettings::Reset();
    setting.Set(c.setting);
    if (c.game) DisplaySettings::SetTargetFrameRate(*c.game);
    EXPECT_EQ(DisplaySettings::TargetFrameRate(), c.rate)
        << "setting " << c.setting.value_or(-99) << ", game " << c.game.value_or(-99);
  }
  // The game asking again changes nothing while the setting rules: nobody is told.
  DisplaySettings::Reset();
  setting.Set(0);
  int changes = 0;
  EventToken t = DisplaySettings::Changed().Subscribe([&] { ++changes; });
  DisplaySettings::SetTargetFrameRate(60);
  EXPECT_EQ(changes, 0);
  DisplaySettings::Changed().Unsubscribe(t);
}
