// Interface texts: the language choice, the string files, lookups.
#include <gtest/gtest.h>

#include "data/gmStringSystem.h"
#include "engine/core/Settings.h"
#include "tests/data/SystemFixture.h"

namespace {

using Lang = reef::gmStringSystem::eLANGUAGE;

class StringSystemTest : public reef::test::SystemFixture {
 protected:
  // The device language is a setting outside the fixture, so it is cleared here; otherwise the
  // locale of one test would still be set when the next one starts.
  void TearDown() override {
    engine::Settings::Get().Set("device.language", nullptr);
    SystemFixture::TearDown();
  }
  // The locale has to be set before Init, because a first start picks its language from it. Each
  // call adds a new component to the same object, so a test that needs string files or a stored
  // choice prepares them before calling this.
  reef::gmStringSystem* Make(const char* deviceLocale) {
    engine::Settings::Get().Set("device.language", deviceLocale);
    auto* s = object->AddComponent<reef::gmStringSystem>();
    s->Init();
    return s;
  }
};

TEST_F(StringSystemTest, FirstStartTakesTheDeviceLanguageAndKeepsIt) {
  struct Case {
    const char* locale;
    Lang expected;
  };
  for (Case c : {Case{"ja", Lang::Japanese}, Case{"ko_KR", Lang::Korean}, Case{"de_DE", Lang::English},
                 Case{"en", Lang::English}, Case{"zh_CN", Lang::Chinese1}, Case{"zh_TW", Lang::Chinese2}}) {
    SCOPED_TRACE(c.locale);
    // Each round has to look like a first start. With the choice of the "ja" round still stored,
    // "ko_KR" would come out as Japanese, as the last check of this test shows.
    engine::SecurePrefs::Default().DeleteKey("Opt_Lang");
    EXPECT_EQ(Make(c.locale)->Language(), c.expected);
    EXPECT_EQ(engine::SecurePrefs::Default().GetInt("Opt_Lang", 0), static_cast<int>(c.expected));
  }
  // A later start on a Korean device keeps the stored choice.
  engine::SecurePrefs::Default().SetInt("Opt_Lang", 3);
  EXPECT_EQ(Make("ko")->Language(), Lang::Japanese);
}

// Index n is looked up as mid n + 1: GetString(0) reads mid 1, and GetString(41), which has no
// text, answers with the number 42. A message nested in a group counts like one directly under the
// root.
TEST_F(StringSystemTest, LookupsUseMidMinusOneFirstTextWinsMarkupRemoved) {
  Write("Tables/UIString_en.xml",
        R"(<messages><message mid="1">Start</message><group><message mid="2">Best <b>time</b></message></group>)"
        R"(<message mid="1">Ignored</message></messages>)");
  Write("Tables/UIString_kor.xml", R"(<other><message mid="1">x</message></other>)");
  engine::SecurePrefs::Default().SetInt("Opt_Lang", 2);
  auto* s = Make("en");
  EXPECT_EQ(RunRestore(*s), 1);
  // Only two of the language files exist, and one of them has the wrong root, yet neither fact
  // makes the system unavailable.
  EXPECT_TRUE(s->IsAvailable());
  EXPECT_EQ(s->GetString(0), "Start");
  EXPECT_EQ(s->GetString(1), "Best time");
  EXPECT_EQ(s->GetString(41), "STRINGCODE: #42");
  s->SetLanguage(Lang::Korean);  // the file's root is not "messages": nothing loaded
  EXPECT_EQ(s->GetString(0), "STRINGCODE: #1");
}

TEST_F(StringSystemTest, SetLanguageRaisesOnceAndDoesNotStore) {
  engine::SecurePrefs::Default().SetInt("Opt_Lang", 1);
  auto* s = Make("ko");
  int raised = 0;
  auto token = reef::gmStringSystem::OnLanguageChanged.Subscribe([&] { ++raised; });
  s->SetLanguage(Lang::English);
  // The event is static and the handler refers to a local variable, so the handler must be gone
  // before the test returns.
  reef::gmStringSystem::OnLanguageChanged.Unsubscribe(token);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(engine::SecurePrefs::Default().GetInt("Opt_Lang", 0), 1);
}

// The three damages differ: a mid that is not a number, a closing tag cut short, and a message
// without a mid.
TEST_F(StringSystemTest, DamagedFilesAreEachLoggedAndTheOtherLanguagesStillLoad) {
  Write("Tables/UIString_kor.xml", R"(<messages><message mid="1">하나</message></messages>)");
  Write("Tables/UIString_en.xml", R"(<messages><message mid="x1">One</message></messages>)");
  Write("Tables/UIString_jp.xml", R"(<messages><message mid="1">一</mess)");
  Write("Tables/UIString_cn1.xml", R"(<messages><message>一</message></messages>)");
  Write("Tables/UIString_cn2.xml", R"(<messages><message mid="1">壹</message></messages>)");
  engine::SecurePrefs::Default().SetInt("Opt_Lang", 1);
  auto* s = Make("ko");
  RunRestore(*s);
  // One damaged file is enough to make the system unavailable, even though the current language
  // loaded and its texts can be read.
  EXPECT_FALSE(s->IsAvailable());
  EXPECT_EQ(s->GetString(0), "하나");
  s->SetLanguage(Lang::Chinese2);
  EXPECT_EQ(s->GetString(0), "壹") << "a language after the damaged files";
  s->SetLanguage(Lang::English);
  EXPECT_EQ(s->GetString(0), "STRINGCODE: #1");
  EXPECT_EQ(ErrorCount(), 3);
  for (const char* file : {"Tables/UIString_en", "Tables/UIString_jp", "Tables/UIString_cn1"})
    EXPECT_TRUE(engine::Log::CapturedContains(file)) << file << " is not named";
}

}  // namespace
