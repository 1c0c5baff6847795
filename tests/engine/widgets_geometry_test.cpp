#include <gtest/gtest.h>

#include <cmath>

#include "engine/widgets/SpriteGeometry.h"

namespace {

using engine::Rect;
using engine::SpriteGeometry;
using engine::UIFillDirection;
using engine::UIMesh;

TEST(SpriteGeometry, RadialFillCoversTheSweptPartOfTheSquare) {
  // A 100 × 100 square: the fan from straight up covers known areas at these amounts.
  const Rect r{0, 0, 100, 100};
  struct Case {
    float amount;
    float area;
  } cases[] = {{0.0f, 0}, {0.125f, 1250}, {0.25f, 2500}, {0.5f, 5000}, {0.75f, 7500}, {0.875f, 8750}, {1.0f, 10000}};
  for (const Case& c : cases) {
    UIMesh m;
    SpriteGeometry::Filled(m, r, {}, UIFillDirection::Radial360, c.amount);
    EXPECT_NEAR(m.Area(), c.area, 0.5f) << c.amount;
  }
}

TEST(SpriteGeometry, RadialFillRunsClockwiseFromTheTop) {
  UIMesh m;
  SpriteGeometry::Filled(m, {0, 0, 100, 100}, {}, UIFillDirection::Radial360, 0.25f);
  // Centre, top middle, top-right corner, right middle: the top-right quarter.
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.vertices[1].pos, (engine::Vector2{50, 100}));
  EXPECT_EQ(m.vertices[2].pos, (engine::Vector2{100, 100}));
  EXPECT_NEAR(m.vertices[3].pos.x, 100, 1e-3);
  EXPECT_NEAR(m.vertices[3].pos.y, 50, 1e-3);
  // Texture coordinates follow the position (v runs down).
  EXPECT_NEAR(m.vertices[2].uv.x, 1, 1e-6);
  EXPECT_NEAR(m.vertices[2].uv.y, 0, 1e-6);

  UIMesh inv;
  SpriteGeometry::Filled(inv, {0, 0, 100, 100}, {}, UIFillDirection::Radial360, 0.25f, true);
  for (const auto& v : inv.vertices) EXPECT_LE(v.pos.x, 50.001f);  // anticlockwise: the left side
}

TEST(SpriteGeometry, LinearFillsCutTheQuadAndItsTexture) {
  const Rect r{10, 20, 200, 50};
  const engine::UVRect uv{0.5f, 0.25f, 0.75f, 0.5f};
  UIMesh h;
  SpriteGeometry::Filled(h, r, uv, UIFillDirection::Horizontal, 0.3f);
  EXPECT_NEAR(h.Area(), 200 * 50 * 0.3f, 1e-2);
  float maxX = 0, maxU = 0;
  for (const auto& v : h.vertices) {
    maxX = std::max(maxX, v.pos.x);
    maxU = std::max(maxU, v.uv.x);
  }
  EXPECT_FLOAT_EQ(maxX, 10 + 60);
  EXPECT_FLOAT_EQ(maxU, 0.5f + 0.25f * 0.3f);

  UIMesh v;
  SpriteGeometry::Filled(v, r, uv, UIFillDirection::Vertical, 0.5f);
  float maxY = 0;
  for (const auto& p : v.vertices) maxY = std::max(maxY, p.pos.y);
  EXPECT_FLOAT_EQ(maxY, 20 + 25);  // from the bottom up

  UIMesh over;
  SpriteGeometry::Filled(over, r, uv, UIFillDirection::Horizontal, 1.7f);
  EXPECT_NEAR(over.Area(), 200 * 50, 1e-2);  // clamped to full
}

TEST(SpriteGeometry, SlicedKeepsCornersAndShrinksBordersThatDoNotFit) {
  UIMesh m;
  SpriteGeometry::Sliced(m, {0, 0, 300, 100}, {}, {20, 20, 20, 20}, {0.25f, 0.25f, 0.25f, 0.25f});
  EXPECT_EQ(m.indices.size(), 9u * 6u);
  EXPECT_NEAR(m.Area(), 300 * 100, 1e-2);
  // The bottom-left corner quad is 20 × 20 with the texture's corner.
  EXPECT_EQ(m.vertices[2].pos, (engine::Vector2{20, 20}));
  EXPECT_NEAR(m.vertices[2].uv.x, 0.25f, 1e-6);
  EXPECT_NEAR(m.vertices[2].uv.y, 0.75f, 1e-6);

  UIMesh small;
  SpriteGeometry::Sliced(small, {0, 0, 20, 100}, {}, {20, 20, 20, 20}, {0.25f, 0.25f, 0.25f, 0.25f});
  EXPECT_NEAR(small.Area(), 20 * 100, 1e-2);  // borders halved, no overlap
}

}  // namespace
