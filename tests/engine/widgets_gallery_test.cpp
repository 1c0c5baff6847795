#include <gtest/gtest.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIToggle.h"
#include "engine/widgets/WidgetSystem.h"
#include "player/FishIcons.h"

namespace {

std::string GoldenPath() {
  const char* src = std::getenv("REEF_SOURCE_DIR");
  return std::string(src ? src : ".") + "/tests/engine/golden/widgets_gallery.png";
}

// Share of pixels whose channels differ by more than `tolerance`.
double DifferingShare(SDL_Surface* a, SDL_Surface* b, int tolerance) {
  SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
  long differing = 0;
  for (int y = 0; y < ca->h; ++y)
    for (int x = 0; x < ca->w; ++x) {
      auto* pa = static_cast<Uint8*>(ca->pixels) + y * ca->pitch + x * 4;
      auto* pb = static_cast<Uint8*>(cb->pixels) + y * cb->pitch + x * 4;
      for (int k = 0; k < 3; ++k)
        if (std::abs(pa[k] - pb[k]) > tolerance) {
          ++differing;
          break;
        }
    }
  double share = static_cast<double>(differing) / (ca->w * ca->h);
  SDL_FreeSurface(ca);
  SDL_FreeSurface(cb);
  return share;
}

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
  void TearDown() override { engine.reset(); }
  bool Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return engine->Events().Dispatch(e);
  }
};

TEST_F(Gallery, MatchesTheGoldenScreenshot) {
  engine->Frame(1.0 / 60);
  SDL_Surface* shot = device->ReadPixels();
  ASSERT_TRUE(shot);
  std::string golden = GoldenPath();
  if (std::getenv("REEF_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_EQ(IMG_SavePNG(shot, golden.c_str()), 0);
  }
  SDL_Surface* expected = IMG_Load(golden.c_str());
  ASSERT_TRUE(expected) << "no golden image; run with REEF_UPDATE_GOLDEN=1 to make it";
  ASSERT_EQ(expected->w, shot->w);
  ASSERT_EQ(expected->h, shot->h);
  EXPECT_LT(DifferingShare(shot, expected, 24), 0.002);
  SDL_FreeSurface(expected);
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
  ASSERT_TRUE(music->Value());
  // Music toggle at (610, 275) in the screenshot, START at (700, 120), LOCKED at (700, 200).
  EXPECT_TRUE(Mouse(SDL_MOUSEBUTTONDOWN, 610, 275));
  Mouse(SDL_MOUSEBUTTONUP, 610, 275);
  EXPECT_FALSE(music->Value());
  EXPECT_TRUE(Mouse(SDL_MOUSEBUTTONDOWN, 700, 120));
  EXPECT_TRUE(start->IsPressed());
  Mouse(SDL_MOUSEBUTTONUP, 700, 120);
  EXPECT_TRUE(Mouse(SDL_MOUSEBUTTONDOWN, 700, 200));  // disabled: taken, but no click
  Mouse(SDL_MOUSEBUTTONUP, 700, 200);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(lockedClicks, 0);
  EXPECT_FALSE(Mouse(SDL_MOUSEBUTTONDOWN, 300, 500));  // empty background: for the drag recognizer
  Mouse(SDL_MOUSEBUTTONUP, 300, 500);
}

}  // namespace
