// The fish's icons are painted from their templates: the colours come from the model's shapes,
// so an icon follows its template when the template changes, for every fish of the game.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/asset/Template.h"
#include "engine/widgets/UIAtlas.h"
#include "player/FishIcons.h"

namespace reef::test {
namespace {

using engine::Color;
using nlohmann::json;

// A fish whose model is `parts` (composite shapes), on a child object as the game's fish have it.
engine::Template Fish(json parts) {
  return engine::Template(json{{"name", "Fish"},
                               {"components", json::array({{{"type", "Fish"}}})},
                               {"children", json::array({{{"name", "Model"},
                                                          {"components", json::array({{{"type", "MeshRenderer"},
                                                                                       {"fields", {{"shape", {{"kind", "composite"}, {"parts", parts}}}}}}})}}})}});
}
json Part(const char* kind, Color c) { return {{"kind", kind}, {"color", {c.r, c.g, c.b}}}; }

void ExpectColour(Color got, Color want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
}

TEST(FishIcons, TheBodyIsTheFirstPartAndTheMarksTheFirstPartThatIsNeitherDarkNorAShadeOfIt) {
  const Color orange{1, 0.45f, 0.08f}, white{0.97f, 0.97f, 0.95f}, eye{0.06f, 0.06f, 0.08f};
  struct Case {
    const char* what;
    json parts;
    Color marks;
  };
  const Case cases[] = {
      {"the next part", json::array({Part("ellipsoid", orange), Part("fan", white)}), white},
      {"past a dark eye and a part of the body's colour",
       json::array({Part("ellipsoid", orange), Part("cylinder", eye), Part("cone", orange), Part("cylinder", white)}),
       white},
      {"past a near shade of the body",
       json::array({Part("ellipsoid", orange), Part("fan", {0.95f, 0.4f, 0.1f}), Part("fan", white)}), white},
      {"nested composites count in order",
       json::array({Part("ellipsoid", orange), json{{"kind", "composite"}, {"parts", json::array({Part("fan", white)})}}}),
       white},
  };
  for (const Case& c : cases) {
    std::optional<FishIconColours> colours = FishIconColoursOf(Fish(c.parts));
    ASSERT_TRUE(colours) << c.what;
    ExpectColour(colours->body, orange, c.what);
    ExpectColour(colours->marks, c.marks, c.what);
  }
  // A body alone gets lighter marks of its own colour; a template without shapes has no icon.
  std::optional<FishIconColours> plain = FishIconColoursOf(Fish(json::array({Part("ellipsoid", orange)})));
  ASSERT_TRUE(plain);
  EXPECT_GT(plain->marks.b, orange.b);
  EXPECT_FALSE(FishIconColoursOf(engine::Template(json{{"name", "Empty"}})));
}

// The atlas texel at a sprite's pixel (x, y from its centre), as a colour.
Color TexelOf(engine::UIAtlas& atlas, const std::string& sprite, int dx, int dy) {
  const engine::UISpriteData* s = atlas.Find(sprite);
  if (!s) return {};
  SDL_Surface* surface = atlas.Surface();
  const int x = s->rect.x + s->rect.w / 2 + dx, y = s->rect.y + s->rect.h / 2 + dy;
  const auto* px = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

// Upper body, clear of the eye, the belly, the fins, the stripes and the spots: the body's own colour.
constexpr int kBodyX = -4, kBodyY = -8;

TEST(FishIcons, AnIconIsRepaintedInItsPlaceWhenItsTemplateChanges) {
  engine::UIAtlas& atlas = engine::UIAtlas::Default();
  const Color first{0.2f, 0.8f, 0.4f}, second{0.9f, 0.3f, 0.6f};
  PaintFishIcon(atlas, "icon_test", 0, *FishIconColoursOf(Fish(json::array({Part("ellipsoid", first), Part("fan", Color::White())}))));
  const SDL_Rect where = atlas.Find("icon_test")->rect;
  const auto version = atlas.Version();
  const Color painted = TexelOf(atlas, "icon_test", kBodyX, kBodyY);
  EXPECT_NEAR(painted.g, first.g, 0.01f);
  EXPECT_NEAR(painted.a, 1.0f, 0.01f);

  PaintFishIcon(atlas, "icon_test", 0, *FishIconColoursOf(Fish(json::array({Part("ellipsoid", second), Part("fan", Color::White())}))));
  const Color repainted = TexelOf(atlas, "icon_test", kBodyX, kBodyY);
  EXPECT_NEAR(repainted.r, second.r, 0.01f);
  EXPECT_NEAR(repainted.g, second.g, 0.01f);
  EXPECT_NEAR(repainted.b, second.b, 0.01f);
  EXPECT_EQ(atlas.Find("icon_test")->rect.x, where.x) << "painted over the old picture";
  EXPECT_EQ(atlas.Find("icon_test")->rect.y, where.y);
  EXPECT_GT(atlas.Version(), version) << "the textures made from the atlas are made again";
}

// Every fish of the game: its icon wears the body colour of its own model (a deep-sea fish's
// body is lightened towards its marks, so that it shows on the store's dark slots).
TEST(FishIcons, EveryGameFishIconWearsItsModelsBodyColour) {
  engine::UIAtlas& atlas = engine::UIAtlas::Default();
  const std::filesystem::path assets = std::getenv("REEF_ASSETS");
  for (int id = 1; id <= 30; ++id) {
    const std::string name = fmt::format("Fish{:02}", id);
    std::ifstream file(assets / "Fish" / (name + ".json"));
    ASSERT_TRUE(file) << name;
    const engine::Template tpl(json::parse(file), "Fish/" + name);
    std::optional<FishIconColours> colours = FishIconColoursOf(tpl);
    ASSERT_TRUE(colours) << name;
    // The model's first shape: the body, as the fish are authored.
    const json& rgb = tpl.Json()["children"][0]["components"][0]["fields"]["shape"]["parts"][0]["color"];
    const Color body{rgb[0].get<float>(), rgb[1].get<float>(), rgb[2].get<float>(), 1};
    ExpectColour(colours->body, body, name);
    if (std::max({body.r, body.g, body.b}) < 0.45f) continue;
    const std::string icon = fmt::format("icon_{:02}", id);
    PaintFishIcon(atlas, icon, id - 1, *colours);
    const Color texel = TexelOf(atlas, icon, kBodyX, kBodyY);
    EXPECT_NEAR(texel.r, body.r, 0.01f) << icon;
    EXPECT_NEAR(texel.g, body.g, 0.01f) << icon;
    EXPECT_NEAR(texel.b, body.b, 0.01f) << icon;
  }
}

}  // namespace
}  // namespace reef::test
