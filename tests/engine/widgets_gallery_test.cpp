/*
 * Runs the UI/Gallery template in an offscreen 1280 by 720 engine and checks it two ways: its
 * pixels against a stored image, and its widgets' answers to an injected pointer. For each test
 * the fixture installs rendering and widgets into a fresh engine and only then instantiates the
 * template. Both tests run one frame before they read pixels or send input.
 */
#include <gtest/gtest.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/input/InputInjector.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIToggle.h"
#include "engine/widgets/WidgetSystem.h"
#include "player/FishIcons.h"
#include "tests/support/GoldenImage.h"

namespace {

struct Gallery : testing::Test {
  std::unique_ptr<engine::RenderDevice> device = engine::RenderDevice::CreateOffscreen(1280, 720);
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
  engine::AssetStore store;
  engine::GameObject* root = nullptr;
  void SetUp() override {
    ASSERT_TRUE(device);
    engine::RenderPipeline::Install(*engine, *device);
    engine::WidgetSystem::Install(*engine);
    reef::PaintFishPictures(engine::UIAtlas::Default());  // the gallery shows the game's fish pictures
    root = engine::Instantiate(store.Load<engine::Template>("UI/Gallery"));
    ASSERT_TRUE(root);
  }
  // Resets the engine while the store and the device are still alive. Left to member order, the
  // store, declared after the engine, would be destroyed before it.
  void TearDown() override { engine.reset(); }
};

TEST_F(Gallery, MatchesTheGoldenScreenshot) {
  engine->Frame(1.0 / 60);
  SDL_Surface* shot = device->ReadPixels();
  reef::test::ExpectMatchesGolden(shot, "tests/engine/golden/widgets_gallery.png");
  SDL_FreeSurface(shot);
}

TEST_F(Gallery, ClicksReachTheWidgetsUnderThePointer) {
  engine->Frame(1.0 / 60);
  engine::Transform& g = *root->GetTransform().Find("Gallery");
  auto* music = g.Find("Music")->GetGameObject().GetComponent<engine::UIToggle>();
  auto* start = g.Find("Start")->GetGameObject().GetComponent<engine::UIButton>();
  auto* locked = g.Find("Locked")->GetGameObject().GetComponent<engine::UIButton>();
  int starts = 0, lockedClicks = 0;
  start->onClick.Subscribe([&] { ++starts; });
  locked->onClick.Subscribe([&] { ++lockedClicks; });
  // The toggle must start on, so that the single click below shows as a change to off.
  ASSERT_TRUE(music->Value());
  // Music toggle at (610, 275) in the screenshot, START at (700, 120), LOCKED at (700, 200).
  engine::InputInjector hand(*engine);
  EXPECT_TRUE(hand.Click({610, 275}));
  EXPECT_FALSE(music->Value());
  // Press and release are sent apart so the pressed state can be read in between; together they
  // make the one click counted in starts.
  EXPECT_TRUE(hand.Press({700, 120}));
  EXPECT_TRUE(start->IsPressed());
  hand.Release();
  EXPECT_TRUE(hand.Click({700, 200}));  // disabled: taken, but no click
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(lockedClicks, 0);
  EXPECT_FALSE(hand.Click({300, 500}));  // empty background: for the drag recognizer
}

}  // namespace
