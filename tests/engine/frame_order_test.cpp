// The frame's order is the engine's own: the panels draw over the world however the modules
// were installed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/WidgetSystem.h"

namespace {

// The same scene is built once per install order, each time with a fresh device and engine, so
// nothing from the first run carries over into the second.
TEST(FrameOrder, PanelsDrawOverTheWorldInEitherInstallOrder) {
  for (bool widgetsFirst : {false, true}) {
    SCOPED_TRACE(widgetsFirst ? "widgets installed first" : "render pipeline installed first");
    auto device = engine::RenderDevice::CreateOffscreen(160, 90);
    ASSERT_NE(device, nullptr);
    {
      // Declared after the device it draws to, the engine is destroyed before it at the end of
      // each pass.
      engine::Engine eng;
      if (widgetsFirst) engine::WidgetSystem::Install(eng);
      engine::RenderPipeline::Install(eng, *device);
      if (!widgetsFirst) engine::WidgetSystem::Install(eng);

      engine::GameObject* cam = eng.GetScene().CreateObject("Camera");
      cam->GetTransform().SetLocalPosition({0, 0, -10});
      cam->AddComponent<engine::Camera>()->SetBackgroundColor({1, 0, 0, 1});
      auto* root = eng.GetScene().CreateObject("UI Root")->AddComponent<engine::UIRoot>();
      root->SetScreenSize({160, 90});
      engine::GameObject* panel = eng.GetScene().CreateObject("Panel", &root->GetTransform());
      panel->AddComponent<engine::UIPanel>();
      auto* sprite = eng.GetScene().CreateObject("Veil", &panel->GetTransform())->AddComponent<engine::UISprite>();
      sprite->SetSpriteName("white");
      // Far larger than the 160 × 90 screen, so the sprite covers the pixel read below and only
      // the draw order decides between red and blue.
      sprite->SetSize({400, 400});
      sprite->SetColor({0, 0, 1, 1});

      eng.Frame(1.0 / 60);
      SDL_Surface* shot = device->ReadPixels();
      ASSERT_NE(shot, nullptr);
      // The centre pixel: row 45 of 90 and column 80 of 160, at four bytes a pixel. Rows are
      // stepped by the pitch, since an SDL surface may pad them.
      const Uint8* p = static_cast<const Uint8*>(shot->pixels) + 45 * shot->pitch + 80 * 4;
      EXPECT_LT(p[0], 30) << "red: the world's background shows through";
      EXPECT_GT(p[2], 220) << "blue: the panel is on top";
      SDL_FreeSurface(shot);
    }
  }
}

}  // namespace
