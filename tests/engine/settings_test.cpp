// Typed reads of the settings: a value of the wrong type gives the default and one warning that
// names the key and the type expected; DisplayConfig keeps one default per key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/DisplayConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

using nlohmann::json;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::StartCapture(); }
  void TearDown() override {
    engine::Log::StopCapture();
    settings.Clear();
  }
  int Warnings() const {
    int n = 0;
    for (const engine::LogLine& l : engine::Log::Captured()) n += l.level == engine::LogLevel::Warning;
    return n;
  }
  engine::Settings settings;
};

TEST_F(SettingsTest, AWrongTypeGivesTheDefaultAndOneWarningNamingKeyAndType) {
  struct Case {
    const char* value;
    const char* expected;  // in the warning
    int (*read)(const engine::Settings&);
  } cases[] = {
      {R"("1280")", "a whole number", [](const engine::Settings& s) { return s.Value<int>("k", -1); }},
      {"true", "a whole number", [](const engine::Settings& s) { return s.Value<int>("k", -1); }},
      {"1", "true or false", [](const engine::Settings& s) { return s.Value<bool>("k", false) ? 1 : -1; }},
      {R"("0.5")", "a number", [](const engine::Settings& s) { return s.Value<float>("k", -1.0f) == -1.0f ? -1 : 0; }},
      {"42", "a string", [](const engine::Settings& s) { return s.String("k", "x") == "x" ? -1 : 0; }},
  };
  for (const Case& c : cases) {
    settings.Clear();
    engine::Log::StartCapture();
    settings.Set("k", json::parse(c.value));
    EXPECT_EQ(c.read(settings), -1) << c.value;
    EXPECT_EQ(c.read(settings), -1) << c.value;  // read again: no second warning
    EXPECT_TRUE(engine::Log::CapturedContains(std::string("'k' should be ") + c.expected)) << c.value;
    EXPECT_EQ(Warnings(), 1) << c.value;
  }
}

TEST_F(SettingsTest, RightTypesAreReadWithoutWarnings) {
  settings.Set("window.width", 1024);
  settings.Set("window.targetFrameRate", 30.0);  // a whole number written as a float
  settings.Set("ui.name", "reef");
  settings.Set("window.vsync", false);
  EXPECT_EQ(settings.Value<int>("window.width", 0), 1024);
  EXPECT_EQ(settings.Value<int>("window.targetFrameRate", 0), 30);
  EXPECT_FLOAT_EQ(settings.Value<float>("window.width", 0), 1024.0f);
  EXPECT_EQ(settings.String("ui.name"), "reef");
  EXPECT_FALSE(settings.Value<bool>("window.vsync", true));
  EXPECT_EQ(settings.Value<int>("missing.key", 7), 7);
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(SettingsTest, DisplayConfigReadsEveryKeyOnceWithItsDefault) {
  engine::DisplayConfig defaults = engine::DisplayConfig::Read(settings);
  EXPECT_EQ(defaults.width, 1280);
  EXPECT_EQ(defaults.height, 720);
  EXPECT_EQ(defaults.targetFrameRate, 60);
  EXPECT_FALSE(defaults.hasTargetFrameRate);
  EXPECT_TRUE(defaults.vsync);
  settings.Set("window.height", 360);
  settings.Set("window.targetFrameRate", 30);
  settings.Set("input.referenceWidth", "wide");
  engine::DisplayConfig c = engine::DisplayConfig::Read(settings);
  EXPECT_EQ(c.height, 360);
  EXPECT_EQ(c.targetFrameRate, 30);
  EXPECT_TRUE(c.hasTargetFrameRate);
  EXPECT_EQ(c.referenceWidth, 1280);
  EXPECT_TRUE(engine::Log::CapturedContains("'input.referenceWidth' should be a whole number"));
}

// A key taken out reads its default again; its neighbours and the keys above it stay.
TEST_F(SettingsTest, ErasedKeysReadTheirDefaultsAgain) {
  settings.Set("ads.provider", "test");
  settings.Set("ads.appId", "a");
  settings.Set("top", 3);
  settings.Erase("ads.provider");
  settings.Erase("top");
  settings.Erase("ads.missing.deeper");  // not there: nothing happens
  settings.Erase("nothing");
  EXPECT_EQ(settings.String("ads.provider", "house"), "house");
  EXPECT_EQ(settings.Value<int>("top", -1), -1);
  EXPECT_EQ(settings.String("ads.appId"), "a");
  settings.Set("ads.provider", "none");
  EXPECT_EQ(settings.String("ads.provider", "house"), "none");
}

// The declaration decides the type, not the look of the value: digits stay text for a text key,
// and JSON is still read for the others.
TEST_F(SettingsTest, AnAssignmentIsReadAsTheDeclaredType) {
  const std::string digits(64, '7');
  ASSERT_TRUE(settings.ApplyAssignment("prefs.key=" + digits));
  ASSERT_TRUE(settings.ApplyAssignment("device.language=true"));
  ASSERT_TRUE(settings.ApplyAssignment("window.width=960"));
  ASSERT_TRUE(settings.ApplyAssignment("window.vsync=false"));
  ASSERT_TRUE(settings.ApplyAssignment("physics.layers=[\"A\",\"B\"]"));
  EXPECT_EQ(settings.String("prefs.key"), digits);
  EXPECT_EQ(settings.String("device.language"), "true");
  EXPECT_EQ(settings.Value<int>("window.width", 0), 960);
  EXPECT_FALSE(settings.Value<bool>("window.vsync", true));
  EXPECT_TRUE(settings.Find("physics.layers")->is_array());
  EXPECT_EQ(Warnings(), 0);
}

// Out of its range (or of what the type holds, or not finite), a number gives the default with
// one warning naming the key and the default; nothing is converted that cannot be.
TEST_F(SettingsTest, NumbersOutOfRangeGiveTheDefaultWithAWarningNamingKeyAndDefault) {
  settings.Declare(std::array{engine::SettingDecl{"ranking.timeoutSeconds", engine::SettingType::Number, 0.1, 3600}});
  struct Case {
    const char* key;
    json value;
    double read;  // what the read answers
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {"window.width", 1e12, 1280, "'window.width' is 1000000000000, outside 1..16384; its default 1280 is used"},
      {"window.width", 0, 1280, "'window.width' is 0, outside 1..16384; its default 1280 is used"},
      {"window.width", 16384, 16384, ""},
      {"window.height", -5, 720, "'window.height' is -5"},
      {"ranking.timeoutSeconds", 1e30, 10, "'ranking.timeoutSeconds' is 1e+30, outside 0.1..3600; its default 10"},
      {"ranking.timeoutSeconds", 2.5, 2.5, ""},
      {"undeclared.count", 3e9, -1, "'undeclared.count' is 3000000000; its default -1 is used"},  // beyond an int
      {"undeclared.count", 42, 42, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
    settings.Clear();
    engine::Log::StartCapture();
    settings.Set(c.key, c.value);
    const std::string key = c.key;
    const double read = key == "ranking.timeoutSeconds" ? settings.Value<float>(c.key, 10.0f)
                        : key == "window.height"        ? settings.Value<int>(c.key, 720)
                        : key == "window.width"         ? settings.Value<int>(c.key, 1280)
                                                        : settings.Value<int>(c.key, -1);
    EXPECT_DOUBLE_EQ(read, c.read);
    if (*c.warning) {
      EXPECT_TRUE(engine::Log::CapturedContains(c.warning));
      EXPECT_EQ(Warnings(), 1);
    } else {
      EXPECT_EQ(Warnings(), 0);
    }
  }
  // Whatever the window asks for, the display reads sane sizes.
  settings.Clear();
  settings.Set("window.width", 1e12);
  EXPECT_EQ(engine::DisplayConfig::Read(settings).width, 1280);
}

TEST_F(SettingsTest, EachUnknownKeyIsWarnedAboutOnceWithTheNearestKnownKey) {
  settings.Set("prefs.pth", "/elsewhere/prefs.bin");
  settings.Set("window.widht", 800);
  settings.Set("window.height", 600);                // known
  settings.Set("physics.layers", json::array({"A"}));  // known, structured: its inside is its own
  settings.WarnUnknownKeys();
  settings.WarnUnknownKeys();
  EXPECT_TRUE(engine::Log::CapturedContains("unknown key 'prefs.pth' is ignored; did you mean 'prefs.path'?"));
  EXPECT_TRUE(engine::Log::CapturedContains("unknown key 'window.widht' is ignored; did you mean 'window.width'?"));
  EXPECT_EQ(Warnings(), 2);
}

}  // namespace
