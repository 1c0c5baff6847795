// The logo, the loading panel "_Load", the busy panel "_Loading" and the frame-rate counter, with
// the game's own templates where a template is involved.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UISprite.h"
#include "tests/ui/ui_system_fixture.h"
#include "ui/FPSLabel.h"
#include "ui/UILoad.h"
#include "ui/UILoading.h"
#include "ui/UILogo.h"

namespace {

using reef::eUICmd;
using reef::UICommand;

// Each test gets its own scene, built with the fixture before SetUp turns log capture on. Nothing
// boots the UI here, so tests on this fixture add the component they check by hand.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::StartCapture(); }
  void TearDown() override { engine::Log::StopCapture(); }
  uitest::UISystemScene scene;
};

struct LogoCase {
  const char* name;
  float timeScale;
  bool fades;
};

TEST_F(PanelsTest, LogoWaitsASecondOfGameTimeThenFadesAndDestroysItself) {
  for (LogoCase c : {LogoCase{"running clock", 1, true}, LogoCase{"standing clock", 0, false}}) {
    SCOPED_TRACE(c.name);
    engine::Time::SetTimeScale(c.timeScale);
    engine::GameObject* logo = engine::GameObject::Create("Logo", &scene.root->GetTransform());
    engine::UIPanel* panel = logo->AddComponent<engine::UIPanel>();
    logo->AddComponent<reef::UILogo>();
    // Frames advance by 1/60 s unless a step is given: 57 / 60 is 0.95 s, just short of the
    // one-second wait.
    scene.Frames(57);  // 0.95 s
    EXPECT_EQ(panel->Alpha(), 1.0f);
    scene.Frames(12);  // 1.15 s
    if (c.fades) {
      EXPECT_GT(panel->Alpha(), 0.2f);
      EXPECT_LT(panel->Alpha(), 0.8f);
      scene.Frames(12);  // 1.35 s
      // The lookup goes by path because logo may no longer point at a live object once it has
      // destroyed itself.
      EXPECT_EQ(scene.engine.GetScene().Find("UI Root/Logo"), nullptr);
    } else {
      // Three more seconds of real time pass, far beyond the 1.35 s of the other case, so a wait
      // counted in real time would show here.
      scene.Frames(180);
      EXPECT_EQ(panel->Alpha(), 1.0f);
      EXPECT_EQ(scene.engine.GetScene().Find("UI Root/Logo"), logo);
      engine::Destroy(logo);
      scene.Frame();
    }
  }
}

class GamePanelsTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    // Booting comes after the base SetUp so that messages logged during start-up are captured too.
    scene.Boot();
  }
};

TEST_F(GamePanelsTest, LoadingBarEasesTowardsTheProgressWithoutPassingIt) {
  auto* load = scene.ui->GetComponent<reef::UILoad>("_Load");
  ASSERT_NE(load, nullptr);
  scene.ui->Command(UICommand("_Load", eUICmd::Show, 0, 0));
  scene.Frame();
  ASSERT_NE(load->Bar(), nullptr);
  EXPECT_EQ(load->Bar()->Value(), 0.0f);
  EXPECT_EQ(load->ProgressValue(), 0);

  load->SetProgressValue(50);
  float highest = 0;
  for (int i = 0; i < 18; ++i) {  // 0.3 s
    scene.Frame();
    // The peak is taken on each frame, so an overshoot that settles back before the loop ends
    // still fails the check against 0.5.
    highest = std::max(highest, load->Bar()->Value());
  }
  EXPECT_GT(load->Bar()->Value(), 0.45f);
  for (int i = 0; i < 120; ++i) {
    scene.Frame();
    highest = std::max(highest, load->Bar()->Value());
  }
  EXPECT_LE(highest, 0.5f);
  EXPECT_NEAR(load->Bar()->Value(), 0.5f, 0.001f);

  // A long frame moves it the whole way, and no further.
  load->SetProgressValue(80);
  scene.Frame(0.25);
  // This comparison is exact, unlike the tolerance above: one 0.25 s step must close the whole gap
  // from about 0.5 to 0.8.
  EXPECT_EQ(load->Bar()->Value(), 0.8f);

  // The bar stands with the game clock; past 100 it shows full.
  engine::Time::SetTimeScale(0);
  // The new target is set while the clock stands and must survive until it runs again. As a plain
  // fraction it would be 1.5, yet the bar has to end at 1.0.
  load->SetProgressValue(150);
  scene.Frames(30);
  EXPECT_EQ(load->Bar()->Value(), 0.8f);
  engine::Time::SetTimeScale(1);
  scene.Frames(60);
  EXPECT_EQ(load->Bar()->Value(), 1.0f);
}

TEST_F(GamePanelsTest, BusyPanelIsAPopupWhoseSignMovesWhileTheClockStands) {
  auto* busy = scene.ui->GetComponent<reef::UILoading>("_Loading");
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(busy->IsPopup());
  engine::Time::SetTimeScale(0);
  scene.ui->Command(UICommand("_Loading", eUICmd::Show, 0.2f, 0));
  // 20 frames are about 0.33 s of real time, enough for the 0.2 s fade although game time does not
  // move.
  scene.Frames(20);
  EXPECT_EQ(busy->Panel()->Alpha(), 1.0f) << "the fade runs on real time";
  engine::Transform* ring = scene.ui->Find("_Loading")->GetTransform().Find("Sign/Ring");
  ASSERT_NE(ring, nullptr);
  auto* sprite = ring->GetGameObject().GetComponent<engine::UISprite>();
  float before = sprite->FillAmount();
  scene.Frames(7);
  EXPECT_NE(sprite->FillAmount(), before);
}

TEST_F(PanelsTest, FrameCounterCountsFramesPerSecondOfGameTime) {
  auto device = engine::RenderDevice::CreateOffscreen(320, 180);
  ASSERT_NE(device, nullptr);
  engine::RenderPipeline::Install(scene.engine, *device);
  engine::Settings::Get().Set("ui.fpsLabel", true);
  auto* fps = scene.engine.GetScene().CreateObject("Counter")->AddComponent<reef::FPSLabel>();
  // The setting is on only while the component is added, so the counter must keep what it read
  // then. Resetting it before the first expectation keeps it out of later tests.
  engine::Settings::Get().Set("ui.fpsLabel", false);
  EXPECT_TRUE(fps->m_bDrawText) << "the setting switches it on";
  scene.Frames(59);
  EXPECT_EQ(fps->LastFPS(), 0) << "the first second is not complete";
  scene.Frames(1);
  EXPECT_EQ(fps->LastFPS(), 60);
  EXPECT_EQ(fps->Text(), "320 x 180 -> 60 FPS");
  // With the clock standing no second completes: the last value stays.
  engine::Time::SetTimeScale(0);
  scene.Frames(150, 1.0 / 30);
  EXPECT_EQ(fps->LastFPS(), 60);
  engine::Time::SetTimeScale(1);
  // Thirty frames of 1/30 s make one game second. Only a lower bound is checked, which leaves room
  // for frames counted while the clock stood.
  scene.Frames(30, 1.0 / 30);
  EXPECT_GE(fps->LastFPS(), 30);
  // The device is a local and is released before the fixture's scene, so the counter is cleared
  // away while the device still exists.
  scene.engine.GetScene().Clear();
}

}  // namespace
