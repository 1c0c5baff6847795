// Labels on screen: a label in a scaled panel, or under a root scale that is not whole, is
// rasterised at the size it is drawn and its glyphs land on whole pixels, so the ink of a word
// is the font's own glyphs placed at the font's advances; a label whose scale is tweened keeps
// its glyphs until the scale holds still.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/WidgetSystem.h"

namespace {

// White text on black: a screen in which each word's ink is the only light.
struct LabelScreen {
  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
  engine::UIRoot* root = nullptr;
  engine::GameObject* panel = nullptr;

  LabelScreen(int width, int height, float panelScale) : device(engine::RenderDevice::CreateOffscreen(width, height)) {
    if (!device) return;
    engine::RenderPipeline::Install(*engine, *device);
    engine::WidgetSystem::Install(*engine);
    engine::TweenRunner::Install(*engine);
    engine::GameObject* cam = engine->GetScene().CreateObject("Camera");
    cam->GetTransform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->SetBackgroundColor({0, 0, 0, 1});
    root = engine->GetScene().CreateObject("UI Root")->AddComponent<engine::UIRoot>();
    root->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    panel = engine->GetScene().CreateObject("Panel", &root->GetTransform());
    panel->AddComponent<engine::UIPanel>();
    panel->GetTransform().SetLocalScale(engine::Vector3::One() * panelScale);
  }
  ~LabelScreen() { engine.reset(); }

  engine::UILabel* Label(const std::string& text, int fontSize, float y) {
    engine::GameObject* o = engine->GetScene().CreateObject(text.c_str(), &panel->GetTransform());
    o->GetTransform().SetLocalPosition({0, y, 0});
    auto* label = o->AddComponent<engine::UILabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetSize({600, static_cast<float>(fontSize) * 2});
    label->SetColor({1, 1, 1, 1});
    return label;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(1.0 / 60);
  }
};

// Per output column, the strongest ink (0..1) over the rows of `band`.
std::vector<float> ScreenInk(SDL_Surface* shot, SDL_Rect band) {
  std::vector<float> ink(static_cast<size_t>(band.w), 0.0f);
  for (int y = std::max(0, band.y); y < std::min(shot->h, band.y + band.h); ++y)
    for (int x = 0; x < band.w; ++x) {
      Uint32 texel = static_cast<const Uint32*>(shot->pixels)[y * shot->pitch / 4 + band.x + x];
      Uint8 r, g, b;
      SDL_GetRGB(texel, shot->format, &r, &g, &b);
      ink[static_cast<size_t>(x)] = std::max(ink[static_cast<size_t>(x)], static_cast<float>(g) / 255.0f);
    }
  return ink;
}

// The same for the word as the font draws it at `pixelSize`: each glyph's own picture, placed at
// the sum of the advances (and kerning) before it, blended over what is there.
std::vector<float> FontInk(TTF_Font* font, const std::string& word) {
  const int height = TTF_FontHeight(font);
  std::vector<std::vector<float>> cover;  // [x][y]
  int pen = 0;
  char previous = 0;
  for (char c : word) {
    if (previous) pen += TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(previous), static_cast<Uint32>(c));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance);
    SDL_Surface* cell = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    const int left = pen + std::min(0, minx) + 64;  // room for a glyph reaching left of the first pen
    if (cell) {
      if (cover.size() < static_cast<size_t>(left + cell->w)) cover.resize(static_cast<size_t>(left + cell->w), std::vector<float>(static_cast<size_t>(height), 0.0f));
      for (int y = 0; y < std::min(cell->h, height); ++y)
        for (int x = 0; x < cell->w; ++x) {
          const Uint32 texel = static_cast<const Uint32*>(cell->pixels)[y * cell->pitch / 4 + x];
          const float a = static_cast<float>(texel >> 24) / 255.0f;
          float& v = cover[static_cast<size_t>(left + x)][static_cast<size_t>(y)];
          v = a + v * (1 - a);
        }
      SDL_FreeSurface(cell);
    }
    pen += advance;
    previous = c;
  }
  std::vector<float> ink;
  for (const auto& column : cover) ink.push_back(*std::max_element(column.begin(), column.end()));
  return ink;
}

// Drops the dark columns before the first inked one.
std::vector<float> FromFirstInk(std::vector<float> ink) {
  auto first = std::find_if(ink.begin(), ink.end(), [](float v) { return v > 0.25f; });
  ink.erase(ink.begin(), first);
  while (!ink.empty() && ink.back() <= 0.25f) ink.pop_back();
  return ink;
}

TEST(LabelPixels, AWordsGlyphsLandAtTheFontsAdvancesInScaledPanelsAndPortrait) {
  struct Case {
    const char* name;
    int width, height;
    float panelScale;
    int fontSize;
  };
  // Portrait maps 960 × 1280 interface units onto 720 × 1280 pixels (0.75 pixels a unit).
  const Case cases[] = {
      {"portrait", 720, 1280, 1.0f, 24},
      {"portrait, panel scaled down", 720, 1280, 0.8f, 20},
      {"portrait, small text", 720, 1280, 1.0f, 14},
      {"landscape, panel scaled up", 1280, 720, 1.5f, 14},
      {"landscape", 1280, 720, 1.0f, 22},
  };
  const std::vector<std::string> words = {"Tidepool", "Kelpie", "Pearl", "Bubbles", "Watch"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LabelScreen screen(c.width, c.height, c.panelScale);
    ASSERT_TRUE(screen.device);
    std::vector<engine::UILabel*> labels;
    for (size_t i = 0; i < words.size(); ++i)
      labels.push_back(screen.Label(words[i], c.fontSize, 200.0f - 80.0f * static_cast<float>(i)));
    screen.Frames(12);  // the scales have held: the text is rasterised at its drawn size

    const float drawn = screen.root->Scale() * c.panelScale;
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(c.fontSize) * drawn));
    TTF_Font* font = screen.engine->Widgets().Fonts().At(pixelSize).primary;
    ASSERT_NE(font, nullptr);
    SDL_Surface* shot = screen.device->ReadPixels();
    ASSERT_NE(shot, nullptr);
    for (size_t i = 0; i < words.size(); ++i) {
      SCOPED_TRACE(words[i]);
      const engine::Rect& r = labels[i]->WorldRect();
      const float s = screen.root->Scale();
      const SDL_Rect band{0, static_cast<int>(std::floor(static_cast<float>(c.height) - (r.y + r.height) * s)), c.width,
                          static_cast<int>(std::ceil(r.height * s))};
      const std::vector<float> seen = FromFirstInk(ScreenInk(shot, band));
      const std::vector<float> want = FromFirstInk(FontInk(font, words[i]));
      EXPECT_EQ(seen.size(), want.size()) << "the word's ink spans another width than the font's";
      if (seen.size() != want.size()) continue;
      for (size_t x = 0; x < want.size(); ++x)
        EXPECT_NEAR(seen[x], want[x], 0.06f) << "column " << x << " of the word";
    }
    SDL_FreeSurface(shot);
  }
}

TEST(LabelPixels, ATweenedScaleIsResampledAndTheHeldScaleRasterisedOnce) {
  LabelScreen screen(720, 1280, 1.0f);
  ASSERT_TRUE(screen.device);
  engine::UILabel* label = screen.Label("+125", 30, 0);
  screen.Frames(12);
  const int layouts = label->RenderCount();
  const size_t glyphs = screen.engine->Widgets().Glyphs().GlyphCount();
  const engine::Vector2 printed = label->PrintedSize();

  // A pop: up from nothing, past its size and back, then one at rest at another scale.
  engine::Transform& t = label->GetTransform();
  t.SetLocalScale(engine::Vector3::Zero());
  engine::Tween::LocalScale(t, engine::Vector3::One() * 1.4f, 0.3f);
  screen.Frames(18);
  EXPECT_EQ(label->RenderCount(), layouts) << "a scale that changes every frame is resampled";
  EXPECT_EQ(screen.engine->Widgets().Glyphs().GlyphCount(), glyphs) << "a tween fills no atlas";

  screen.Frames(12);  // at rest at 1.4
  EXPECT_EQ(label->RenderCount(), layouts + 1) << "the held scale is rasterised once";
  EXPECT_GT(screen.engine->Widgets().Glyphs().GlyphCount(), glyphs);
  EXPECT_NEAR(label->PrintedSize().x, printed.x, printed.x * 0.06f) << "the label keeps its size in its own units";
  screen.Frames(12);
  EXPECT_EQ(label->RenderCount(), layouts + 1);

  // Back to its own size: laid out again from the glyphs it had.
  const size_t held = screen.engine->Widgets().Glyphs().GlyphCount();
  t.SetLocalScale(engine::Vector3::One());
  screen.Frames(12);
  EXPECT_EQ(label->RenderCount(), layouts + 2);
  EXPECT_EQ(screen.engine->Widgets().Glyphs().GlyphCount(), held);
}

}  // namespace
