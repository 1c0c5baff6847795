// The settings panel on the menu scene (the framework's systems, no course): the sensitivity
// slider saved only on release, and the second link button that only clicks.
#include <gtest/gtest.h>

#include "data/gmSoundSystem.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISlider.h"
#include "framework/gmUtility.h"
#include "tests/ui/menu_scene.h"
#include "ui/UISetting.h"

namespace {

// Works the settings panel through simulated clicks and pointer moves, then reads the outcome from
// the slider, the saved preferences, the player and the sound system. SetUp boots the scene and
// finds the panel, both tests call Open before they touch a widget, and TearDown checks the errors
// the scene gathered.
class SettingPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.Boot();
    // A fatal assertion ends only the function it stands in, so a failure inside Boot has to be
    // looked for here before gUI is used.
    if (HasFatalFailure()) return;
    setting = reef::FrameWork::gUI->GetComponent<reef::UISetting>("_Setting");
    ASSERT_NE(setting, nullptr);
  }
  void TearDown() override { scene.errors.Check(); }
  static engine::UIWidget& WidgetOf(const engine::Component& c) {
    return *c.GetGameObject().GetComponent<engine::UIWidget>();
  }
  // The menu's settings button, as a player opens the panel.
  void Open() {
    scene.Click(*scene.menu->btnOption);
    ASSERT_TRUE(scene.StepUntil([&] { return setting->GetGameObject().ActiveInHierarchy(); }, 300));
    // A panel is active from the first frame of its fade-in, so being active does not yet mean
    // fully shown.
    scene.Seconds(0.3f);
  }

  uitest::MenuScene scene;
  reef::UISetting* setting = nullptr;
};

TEST_F(SettingPanel, TheSliderIsSavedWhenReleasedNotWhileMoving) {
  Open();
  // The fallback -1 marks a key not saved yet; the check while held then still compares -1 with
  // -1.
  const float before = engine::SecurePrefs::Default().GetFloat("ControlValue", -1);
  const engine::UIWidget& bar = WidgetOf(*setting->controller);
  const SDL_Point centre = *bar.ScreenCentre();
  const engine::UIRoot* root = bar.GetGameObject().GetComponentInParent<engine::UIRoot>();
  // Half the bar in screen pixels and 40 more, so the pointer ends past the bar: width 200 at
  // scale 1.5 gives centre.x + 190.
  const int right = centre.x + static_cast<int>(bar.WorldRect().width * 0.5f * root->Scale()) + 40;
  scene.hand.Press(centre);
  for (int i = 1; i <= 8; ++i) {
    // Multiplying before the integer division makes the last step land exactly on right: a
    // distance of 190 gives 23, 47 and finally 190.
    scene.hand.MoveTo({centre.x + (right - centre.x) * i / 8, centre.y});
    scene.Frame();
  }
  EXPECT_FLOAT_EQ(setting->controller->Value(), 1.0f);
  EXPECT_FLOAT_EQ(engine::SecurePrefs::Default().GetFloat("ControlValue", -1), before) << "nothing saved while held";
  scene.hand.Release({right, centre.y});
  scene.Frame();
  EXPECT_FLOAT_EQ(engine::SecurePrefs::Default().GetFloat("ControlValue", -1), 0.3f) << "slider 1 is the multiplier 0.3";
  // The preference holds the multiplier, the player the slider position: one release reads 0.3
  // there and 1 here.
  EXPECT_FLOAT_EQ(reef::FrameWork::gPlayer->ControlValue(), 1.0f);
}

TEST_F(SettingPanel, TheSecondSocialButtonOnlyClicks) {
  Open();
  auto* tweeter = reef::gmUtility::GetComponentInChildren<engine::UIButton>(&setting->GetGameObject(), "Tweeter");
  ASSERT_NE(tweeter, nullptr);
  scene.Click(*tweeter);
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Ui_Btn001"));
  EXPECT_TRUE(setting->GetGameObject().ActiveInHierarchy()) << "nothing else happens";
}

}  // namespace
