// The settings panel in the whole game: the mute switches as a player clicks them (the music
// that plays goes quiet at once, and the choice is saved) and the name field with the sign-in.
// The slider and the link buttons are tested on the menu scene (setting_panel_test.cpp).
#include <gtest/gtest.h>

#include "data/gmSoundPlayer.h"
#include "data/gmSoundSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UIToggle.h"
#include "framework/gmUtility.h"
#include "engine/widgets/UIButton.h"
#include "tests/support/BootedGame.h"
#include "ui/UIMenu.h"
#include "ui/UISetting.h"
#include "online/GPGHelper.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UITextField.h"

namespace {

class SettingTest : public reef::test::BootedGame {
 protected:
  SettingTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    setting = Panel<reef::UISetting>("_Setting");
    ASSERT_NE(setting, nullptr);
  }
  static engine::UIWidget& WidgetOf(const engine::Component& c) {
    return *c.GetGameObject().GetComponent<engine::UIWidget>();
  }
  void Open() {
    Click(WidgetOf(*Panel<reef::UIMenu>("_Menu")->btnOption));
    ASSERT_TRUE(RunUntil([&] { return setting->GetGameObject().ActiveInHierarchy(); }, 5));
    Seconds(0.3f);
  }
  void Close() {
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return !setting->GetGameObject().ActiveInHierarchy(); }, 5));
  }
  engine::AudioSource* Music() const {
    for (reef::gmSoundPlayer* p : reef::FrameWork::gSound->Playing())
      if (p->type == reef::SoundType::BGM && p->audioSource) return p->audioSource;
    return nullptr;
  }
  reef::UISetting* setting = nullptr;
};

TEST_F(SettingTest, TheMusicSwitchMutesWhatPlaysAtOnceAndIsSaved) {
  ASSERT_TRUE(RunUntil([&] { return Music() != nullptr; }, 5)) << "the menu music plays";
  Open();
  EXPECT_FALSE(setting->tgBGM->Value());
  Click(WidgetOf(*setting->tgBGM));
  EXPECT_TRUE(reef::FrameWork::gSound->optMuteBGM);
  // The fallback is the opposite of the expected value, so a key that was never written fails the
  // check. The later check for false passes true for the same reason.
  EXPECT_TRUE(engine::SecurePrefs::Default().GetBool("Opt_Mute_BGM", false));
  ASSERT_NE(Music(), nullptr);
  EXPECT_TRUE(Music()->Mute()) << "the piece already playing goes quiet";
  EXPECT_FALSE(reef::FrameWork::gSound->optMuteSound) << "effects are a switch of their own";
  Click(WidgetOf(*setting->tgSound));
  EXPECT_TRUE(engine::SecurePrefs::Default().GetBool("Opt_Mute_Sound", false));
  // Reopened, the panel shows the saved positions.
  Close();
  Open();
  EXPECT_TRUE(setting->tgBGM->Value());
  EXPECT_TRUE(setting->tgSound->Value());
  Click(WidgetOf(*setting->tgBGM));
  EXPECT_FALSE(Music()->Mute());
  EXPECT_FALSE(engine::SecurePrefs::Default().GetBool("Opt_Mute_BGM", true));
}

TEST_F(SettingTest, TheNameFieldKeepsANameTheServerWouldTakeAndPutsBackOneItWouldNot) {
  reef::GPGHelper* gpg = reef::GPGHelper::Instance;
  ASSERT_NE(gpg, nullptr);
  ASSERT_TRUE(RunUntil([&] { return gpg->Authenticated(); }, 5));
  const std::string before = gpg->DisplayName();
  Open();
  ASSERT_NE(setting->nameField, nullptr);
  EXPECT_EQ(setting->nameField->Text(), before);
  auto type = [&](const char* text) {
    Hand().Text(text);
    Frames(1);
  };
  auto retype = [&](const char* text) {
    Click(WidgetOf(*setting->nameField));
    ASSERT_TRUE(setting->nameField->Focused());
    while (!setting->nameField->Text().empty()) Key(SDLK_BACKSPACE);
    type(text);
  };

  // Typing takes Escape and Space for itself: the panel stays open and nothing starts.
  retype("Coral");
  Key(SDLK_SPACE);
  EXPECT_TRUE(setting->GetGameObject().ActiveInHierarchy());
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(setting->nameField->Focused());
  EXPECT_EQ(setting->nameField->Text(), before) << "Escape puts the old name back";
  EXPECT_TRUE(setting->GetGameObject().ActiveInHierarchy()) << "and leaves the panel open";

  struct Case {
    const char* typed;
    std::string kept;  // the name on the ranking afterwards
    bool refused;
  };
  const Case cases[] = {
      {"Coral", "Coral", false},
      {"\xe3\x81\x95\xe3\x82\x93\xe3\x81\x94", "\xe3\x81\x95\xe3\x82\x93\xe3\x81\x94", false},  // Japanese
      {"  ", "\xe3\x81\x95\xe3\x82\x93\xe3\x81\x94", true},  // nothing visible
      {"\xe2\x80\x8b", "\xe3\x81\x95\xe3\x82\x93\xe3\x81\x94", true},  // a zero-width space only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    retype(c.typed);
    Key(SDLK_RETURN);
    EXPECT_EQ(gpg->DisplayName(), c.kept);
    EXPECT_EQ(setting->nameField->Text(), c.kept);
    EXPECT_EQ(setting->lbNameHint->GetColor().g < 0.6f, c.refused) << "the hint turns red on a refusal";
  }
  // A long paste stops at the server's 24 characters.
  retype("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(setting->nameField->Text().size(), 24u);
}

}  // namespace
