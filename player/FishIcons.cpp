/*
 * Paints fish pictures into the atlas from signed-distance shapes. A FishPaint supplies the
 * colours and an index the outline and pattern, so both kinds of picture share PaintFish. For a
 * model's icon, FishIconColoursOf walks the template's JSON and picks two colours, which
 * PaintFishIcon turns into a full palette. PaintFishPictures needs no template and derives its
 * palettes from evenly spaced hues.
 */
#include "player/FishIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/Template.h"
#include "engine/widgets/UIAtlas.h"

namespace reef {
namespace {

using engine::Color;
using engine::UIAtlasCanvas;
using engine::Vector2;
namespace shape = engine::UIShape;

// What the outline of one fish is painted with.
struct FishPaint {
  Color body, dark, belly, stripe, spot;
};

// The index varies the fish by remainders: index 5 gives a body half-height of 17 + 1 * 2.5 =
// 19.5, a half-width of 30 - 2 * 2 = 26 and, as 5 % 3 is 2, spots. Later shapes cover earlier
// ones, so the order of painting matters.
void PaintFish(UIAtlasCanvas& a, int index, const FishPaint& k) {
  float bodyH = 17.0f + static_cast<float>(index % 4) * 2.5f;
  float bodyW = 30.0f - static_cast<float>(index % 3) * 2.0f;
  Vector2 c{6, 0};
  // Tail, fins, body, belly, pattern, eye.
  a.Fill([&](Vector2 p) { return shape::Convex(p, {{-18, 0}, {-42, -20}, {-42, 20}}); }, k.dark);
  a.Fill([&](Vector2 p) { return shape::Convex(p, {{-4, -bodyH + 4}, {8, -bodyH - 10}, {16, -bodyH + 3}}); }, k.dark);
  a.Fill([&](Vector2 p) { return shape::Ellipse(p - c, {bodyW, bodyH}); }, k.body);
  // Shape distances are negative inside, so max() keeps the overlap of two shapes: here the body
  // ellipse and the half-plane beyond a quarter of its half-height. The stripes are cut to the
  // body the same way.
  a.Layer([&](Vector2 p) { return std::max(shape::Ellipse(p - c, {bodyW, bodyH}), -(p.y - bodyH * 0.25f)); },
          [&](Vector2) { return Color{k.belly.r, k.belly.g, k.belly.b, 0.8f}; });
  if (index % 3 == 1) {
    for (float sx : {-10.0f, 2.0f})
      a.Layer([&, sx](Vector2 p) { return std::max(shape::Ellipse(p - c, {bodyW, bodyH}), std::fabs(p.x - sx) - 3.0f); },
              [&](Vector2) { return k.stripe; });
  } else if (index % 3 == 2) {
    for (Vector2 sp : {Vector2{-8, -6}, Vector2{4, -9}, Vector2{-2, 2}})
      a.Fill([&, sp](Vector2 p) { return shape::Circle(p - sp, 3.2f); }, k.spot);
  }
  a.Fill([&](Vector2 p) { return shape::Circle(p - Vector2{c.x + bodyW * 0.55f, -4}, 6.0f); }, Color::White());
  a.Fill([&](Vector2 p) { return shape::Circle(p - Vector2{c.x + bodyW * 0.55f + 1.5f, -4}, 3.0f); },
         Color{0.05f, 0.05f, 0.1f});
}

// The hue is a fraction of the wheel, split into six sectors. Hsv(0.5, 0.65, 0.95) falls in sector
// 3 with f = 0, so p = 0.3325 and q = 0.95, giving the cyan (0.3325, 0.95, 0.95).
Color Hsv(float h, float s, float v) {
  h = std::fmod(h, 1.0f) * 6.0f;
  int i = static_cast<int>(h);
  float f = h - static_cast<float>(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

Color Mix(Color a, Color b, float t) {
  return {engine::Lerp(a.r, b.r, t), engine::Lerp(a.g, b.g, t), engine::Lerp(a.b, b.b, t), 1};
}
float Brightest(Color c) { return std::max({c.r, c.g, c.b}); }
float Distance(Color a, Color b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}); }

// Eyes, mouths and outlines: too dark to be a fish's marking.
constexpr float kDarkDetail = 0.15f;
// A part this close to the body is a shade of it, not a marking.
constexpr float kShadeOfBody = 0.12f;

// A shape with a "parts" array contributes its parts' colours in order, and its own "color" is
// then ignored. A missing or malformed colour is skipped without stopping the walk.
void CollectShapeColours(const nlohmann::json& shapeJson, std::vector<Color>& out) {
  if (!shapeJson.is_object()) return;
  if (auto parts = shapeJson.find("parts"); parts != shapeJson.end() && parts->is_array()) {
    for (const auto& part : *parts) CollectShapeColours(part, out);
    return;
  }
  auto colour = shapeJson.find("color");
  if (colour == shapeJson.end() || !colour->is_array() || colour->size() < 3) return;
  for (int i = 0; i < 3; ++i)
    if (!(*colour)[static_cast<size_t>(i)].is_number()) return;
  out.push_back({(*colour)[0].get<float>(), (*colour)[1].get<float>(), (*colour)[2].get<float>(), 1});
}

// Visits a node's own renderers before its children. The order is significant, because
// FishIconColoursOf takes the first colour found as the body.
void CollectColours(const nlohmann::json& node, std::vector<Color>& out) {
  if (!node.is_object()) return;
  if (auto components = node.find("components"); components != node.end() && components->is_array())
    for (const auto& c : *components)
      if (c.is_object() && c.value("type", "") == "MeshRenderer")
        if (auto fields = c.find("fields"); fields != c.end() && fields->is_object())
          if (auto s = fields->find("shape"); s != fields->end()) CollectShapeColours(*s, out);
  if (auto children = node.find("children"); children != node.end() && children->is_array())
    for (const auto& child : *children) CollectColours(child, out);
}

}  // namespace

std::optional<FishIconColours> FishIconColoursOf(const engine::Template& tpl) {
  std::vector<Color> colours;
  CollectColours(tpl.Json(), colours);
  if (colours.empty()) return std::nullopt;
  const Color body = colours.front();
  for (size_t i = 1; i < colours.size(); ++i)
    if (Brightest(colours[i]) >= kDarkDetail && Distance(colours[i], body) >= kShadeOfBody) return FishIconColours{body, colours[i]};
  // Without a distinct marking, the marks are halfway to white: a body of (0.2, 0.4, 0.6) gets
  // (0.6, 0.7, 0.8).
  return FishIconColours{body, Mix(body, Color::White(), 0.5f)};
}

void PaintFishIcon(engine::UIAtlas& atlas, const std::string& name, int index, const FishIconColours& colours) {
  Color body = colours.body;
  const Color marks = colours.marks;
  // A deep-sea fish stays visible on the store's dark slots.
  if (Brightest(body) < 0.45f) body = Mix(body, marks, 0.3f);
  // Derived after the brightening above, so fins and tail keep their contrast with the body that
  // is really painted.
  const Color dark{body.r * 0.62f, body.g * 0.62f, body.b * 0.62f, 1};
  const FishPaint paint{body, dark, Mix(body, Color::White(), 0.45f), Color{marks.r, marks.g, marks.b, 0.9f},
                        Color{marks.r, marks.g, marks.b, 0.9f}};
  atlas.Paint(name, 96, 96, [&](UIAtlasCanvas& canvas) { PaintFish(canvas, index, paint); });
}

void PaintFishPictures(engine::UIAtlas& atlas) {
  // "fish_30" is painted last, so finding it means that the whole set was painted.
  if (atlas.Find("fish_30")) return;
  for (int i = 0; i < 30; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "fish_%02d", i + 1);
    // Dividing by 30 keeps the last hue at 29/30; a hue of 1 would repeat the red of "fish_01".
    const float hue = static_cast<float>(i) / 30.0f;
    const Color dark = Hsv(hue, 0.75f, 0.6f);
    const FishPaint paint{Hsv(hue, 0.65f, 0.95f), dark, Hsv(hue, 0.25f, 1.0f), Color{dark.r, dark.g, dark.b, 0.85f},
                          Color{1, 1, 1, 0.75f}};
    atlas.Paint(name, 96, 96, [&](UIAtlasCanvas& canvas) { PaintFish(canvas, i, paint); });
  }
}

}  // namespace reef
