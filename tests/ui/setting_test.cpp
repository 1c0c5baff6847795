// The settings panel in the whole game: the mute switches as a player clicks them (the music
// that plays goes quiet at once, and the choice is saved), the slider saved only on release.
#include <gtest/gtest.h>

#include "data/gmSoundPlayer.h"
#include "data/gmSoundSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UIToggle.h"
#include "framework/gmUtility.h"
#include "engine/widgets/UIButton.h"
#include "tests/ui/GameBoot.h"
#include "ui/UIMenu.h"
#include "ui/UISetting.h"

namespace {

// Works the settings panel with real clicks, keys and mouse events, then checks three places that
// must agree: the widget, the running sound system or player, and the saved preferences. Open and
// Close go through the menu button and Escape and wait for the panel to appear or vanish, so a
// reopened panel can be checked against what was saved.
class SettingTest : public uitest::GameBoot {
 protected:
  void SetUp() override {
    GameBoot::SetUp();
    Boot();
    setting = Panel<reef::UISetting>("_Setting");
    ASSERT_NE(setting, nullptr);
  }
  // Clicks need a widget's rectangle, so this goes from any component to the UIWidget on the same
  // object. It dereferences without a check: the object must carry one.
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
  // Gives the source of the first background piece that has one, or null while none plays. It is
  // looked up afresh at each use, so no pointer is held across frames.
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

TEST_F(SettingTest, TheSliderIsSavedWhenReleasedNotWhileMoving) {
  Open();
  // With nothing saved yet this is -1, and the check during the drag then proves that the key is
  // still absent.
  const float before = engine::SecurePrefs::Default().GetFloat("ControlValue", -1);
  const engine::UIWidget& bar = WidgetOf(*setting->controller);
  const SDL_Point centre = PixelOf(bar);
  const engine::UIRoot* root = bar.GetGameObject().GetComponentInParent<engine::UIRoot>();
  // Half the bar's width times the root's scale is the distance in pixels from the centre to the
  // right end. The extra 40 pixels overshoot it, so the value must stop at 1.
  const int right = centre.x + static_cast<int>(bar.WorldRect().width * 0.5f * root->Scale()) + 40;
  Mouse(SDL_MOUSEMOTION, centre);
  Mouse(SDL_MOUSEBUTTONDOWN, centre);
  for (int i = 1; i <= 8; ++i) {
    // Multiplying before dividing keeps the integer steps even and lands the last one exactly on
    // the right-hand target: a distance of 200 gives 25, 50 and so on up to 200.
    Mouse(SDL_MOUSEMOTION, {centre.x + (right - centre.x) * i / 8, centre.y});
    driver->Step();
  }
  EXPECT_FLOAT_EQ(setting->controller->Value(), 1.0f);
  EXPECT_FLOAT_EQ(engine::SecurePrefs::Default().GetFloat("ControlValue", -1), before) << "nothing saved while held";
  Mouse(SDL_MOUSEBUTTONUP, {right, centre.y});
  driver->Step();
  EXPECT_FLOAT_EQ(engine::SecurePrefs::Default().GetFloat("ControlValue", -1), 0.3f) << "slider 1 is the multiplier 0.3";
  // The player's value is the slider position, 1, although the preferences hold 0.3.
  EXPECT_FLOAT_EQ(Player().ControlValue(), 1.0f);
}

TEST_F(SettingTest, TheSecondSocialButtonOnlyClicks) {
  Open();
  auto* tweeter = reef::gmUtility::GetComponentInChildren<engine::UIButton>(&setting->GetGameObject(), "Tweeter");
  ASSERT_NE(tweeter, nullptr);
  Click(WidgetOf(*tweeter));
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Ui_Btn001"));
  EXPECT_TRUE(setting->GetGameObject().ActiveInHierarchy()) << "nothing else happens";
}

}  // namespace
