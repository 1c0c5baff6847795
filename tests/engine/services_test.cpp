#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/services/BuildFlags.h"
#include "engine/services/Language.h"
#include "engine/services/Memory.h"
#include "engine/services/Url.h"
#include "engine/services/Vibration.h"

using namespace engine;

namespace {

// Records the links handed to the system instead of opening a browser.
class UrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Url::SetLauncher([this](const std::string& url) {
      launched.push_back(url);
      return true;
    });
  }
  void TearDown() override { Url::SetLauncher({}); }
  std::vector<std::string> launched;
};

}  // namespace

TEST_F(UrlTest, HttpAndHttpsLinksAreHandedOverUnchanged) {
  const char* links[] = {
      "https://example.com",
      "http://example.com/",
      "HTTPS://Store.Example.com/app?id=com.studio.game&hl=ko#top",
      "https://example.com:8443/path/%E3%81%82",
      "http://[2001:db8::1]:8080/x",
      "https://sub-domain.example.co.kr./page",
  };
  for (const char* link : links) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(Url::Open(link));
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched.back(), link);
  }
}

TEST_F(UrlTest, EverythingElseIsRefusedWithAWarningAndNotLaunched) {
  const std::string longLink = "https://example.com/" + std::string(3000, 'a');
  const std::string links[] = {
      "file:///etc/passwd",
      "FILE://localhost/etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/file",
      "market://details?id=x",
      "example.com",
      "",
      "https://",
      "https:///path",
      "https://user:secret@example.com/",
      "https://example.com/a b",
      "https://example.com/\"; rm -rf ~",
      "https://example.com/$(reboot)`x`",
      "https://example.com/\n--new-window",
      "https://exa_mple.com/",
      "https://-example.com/",
      "https://example..com/",
      "https://example.com:0/",
      "https://example.com:99999/",
      "https://example.com:http/",
      "https://example.com/%zz",
      "https://example.com/%4",
      longLink,
  };
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    Log::StartCapture();
    EXPECT_FALSE(Url::Open(link));
    EXPECT_TRUE(Log::CapturedContains("open url: refused"));
    Log::StopCapture();
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(UrlTest, AFailingLauncherIsReportedAsFailure) {
  Url::SetLauncher([](const std::string&) { return false; });
  EXPECT_FALSE(Url::Open("https://example.com"));
}

TEST(LanguageTest, LocalesMapToTheGameLanguages) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"ko", SystemLanguage::Korean},
      {"ko_KR.UTF-8", SystemLanguage::Korean},
      {"ja-JP", SystemLanguage::Japanese},
      {"en", SystemLanguage::English},
      {"EN_gb", SystemLanguage::English},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},
      {"zh_SG.GB2312", SystemLanguage::ChineseSimplified},
      {"zh_TW", SystemLanguage::ChineseTraditional},
      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script decides before the region
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"de_DE", SystemLanguage::Other},
      {"C", SystemLanguage::Other},
      {"", SystemLanguage::Other},
      {"_", SystemLanguage::Other},
  };
  for (const auto& [locale, expected] : cases) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(Language::FromLocale(locale), expected) << Language::Name(Language::FromLocale(locale));
  }
}

TEST(LanguageTest, TheSettingOverridesTheDevice) {
  Settings::Get().Set("device.language", "ja_JP");
  EXPECT_EQ(Language::Device(), SystemLanguage::Japanese);
  Settings::Get().Set("device.language", "zh-Hant");
  EXPECT_EQ(Language::Device(), SystemLanguage::ChineseTraditional);
  Settings::Get().Set("device.language", "");
  Language::Device();  // the device's own answer, whatever it is, does not fail
}

TEST(BuildFlagsTest, FlagsComeFromTheSettings) {
  Settings::Get().Set("development", false);
  Settings::Get().Set("editor", true);
  EXPECT_FALSE(BuildFlags::Development());
  EXPECT_TRUE(BuildFlags::Editor());
  Settings::Get().Set("development", true);
  Settings::Get().Set("editor", false);
  EXPECT_TRUE(BuildFlags::Development());
  EXPECT_FALSE(BuildFlags::Editor());
}

TEST(PlatformHooksTest, VibrationWithoutAControllerAndMemoryRequestDoNothingHarmful) {
  const bool rumbled = Vibration::Vibrate();
  if (SDL_NumJoysticks() <= 0) {
    EXPECT_FALSE(rumbled);  // nothing to rumble: nothing happens
  }
  Vibration::Shutdown();
  EXPECT_EQ(Vibration::Vibrate(), rumbled);  // opens again after a shutdown
  Vibration::Shutdown();
  int collections = 0;
  EventToken t = Memory::OnCollect().Subscribe([&] { ++collections; });
  Memory::RequestCollection();
  EXPECT_EQ(collections, 1);
  Memory::OnCollect().Unsubscribe(t);
}
