/*
 * Checks distance fog, light and scene tint, first as plain arithmetic on RenderSettings and then
 * as pixels read back from rendered frames. The rendered tests share one path: set the scene's
 * fog, light or tint, add a camera and quads, run Frame(), project a known world point with
 * WorldToScreenPoint and compare the pixel found there. Settings and materials are read when a
 * frame is drawn, so a changed value needs another Frame() before its pixel means anything.
 * Expected values are written as shares from 0 to 1, and most are turned into pixel levels by
 * Channel().
 */
#include "engine/render/Texture.h"
#include "tests/engine/RenderFixture.h"

namespace {

using engine::Color;
using engine::RenderSettings;
using rendertest::Channel;
using rendertest::RenderFixture;

TEST(FogTest, FactorAtKnownDistances) {
  engine::Engine eng;  // the settings are the current engine's
  RenderSettings::SetFog(true);
  RenderSettings::SetFogStartDistance(10);
  RenderSettings::SetFogEndDistance(30);
  struct Case {
    // Inside the range the factor is (end - depth) / (end - start): at depth 15 that is (30 - 15)
    // / 20 = 0.75, at 29 it is 0.05. Outside it the value is clamped, so the start or nearer gives
    // 1, even behind the camera at -4, and the end or farther gives 0.
    float depth, factor;
  } cases[] = {{0, 1}, {10, 1}, {15, 0.75f}, {20, 0.5f}, {29, 0.05f}, {30, 0}, {500, 0}, {-4, 1}};
  for (const Case& c : cases) EXPECT_NEAR(RenderSettings::FogFactor(c.depth), c.factor, 1e-6f) << c.depth;

  RenderSettings::SetFogColor({0, 0, 1, 1});
  // Depth 20 has factor 0.5, so half the red stays and half the blue fog comes in. Only the colour
  // is mixed: the 0.5 alpha is the surface's own.
  Color seen = RenderSettings::ApplyFog({1, 0, 0, 0.5f}, 20);
  EXPECT_NEAR(seen.r, 0.5f, 1e-6f);
  EXPECT_NEAR(seen.b, 0.5f, 1e-6f);
  EXPECT_NEAR(seen.a, 0.5f, 1e-6f);  // fog keeps the surface's alpha

  // Start == end: a hard edge, no division by zero.
  RenderSettings::SetFogEndDistance(10);
  EXPECT_EQ(RenderSettings::FogFactor(9.9f), 1.0f);
  EXPECT_EQ(RenderSettings::FogFactor(10.1f), 0.0f);
  // With fog off the distances no longer count, and even depth 1000 keeps its full colour.
  RenderSettings::SetFog(false);
  EXPECT_EQ(RenderSettings::FogFactor(1000), 1.0f);
}

class FogRenderTest : public RenderFixture {};

TEST_F(FogRenderTest, SurfacesBlendTowardsTheFogColourByDepth) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0, 0, 1, 1});
  RenderSettings::SetFogStartDistance(10);
  RenderSettings::SetFogEndDistance(30);
  engine::Camera* cam = AddCamera({0, 0, 0}, {0, 0, 1, 1});
  // Red squares at depths 5 (clear), 20 (half) and 40 (lost in the fog), side by side.
  struct Case {
    float depth, x, share;
  } cases[] = {{5, -1.5f, 1}, {20, 0, 0.5f}, {40, 12, 0}};
  // The side grows with depth so the squares look equally large, and the centres lie at x / depth
  // = -0.3, 0 and 0.3, so no square covers another's centre.
  for (const Case& c : cases) AddQuad({c.x, 0, c.depth}, c.depth * 0.2f, {1, 0, 0, 1});
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    engine::Vector3 s = cam->WorldToScreenPoint({c.x, 0, c.depth}, kWidth, kHeight);
    // At depth 20 the share is 0.5, which gives about half red and half blue. At depth 40 the
    // result is pure fog colour, which is also the clear colour, so this passes whether that
    // square is drawn or skipped; the mesh counts in the next test tell the two apart.
    EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), Channel(c.share), 0,
                    Channel(1 - c.share), 2);
  }
}

TEST_F(FogRenderTest, WhatLiesWhollyInTheFogIsSkippedOnlyWhereItCannotShow) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0, 0, 1, 1});
  RenderSettings::SetFogStartDistance(10);
  RenderSettings::SetFogEndDistance(30);
  struct Case {
    const char* name;
    Color clear;
    float depth;
    bool textured;
    // A fully fogged plain quad has the fog colour: it can be skipped over a blue clear, but over
    // black it must still be drawn as blue. At 29.9 the factor is 0.1 / 20 = 0.005, so one level
    // of red is left and the quad has to be drawn.
    int meshes;  // drawn
    rendertest::Rgb seen;
  } cases[] = {
      {"plain, clear colour is the fog", {0, 0, 1, 1}, 40, false, 0, {0, 0, 255}},
      {"plain, another clear colour", {0, 0, 0, 1}, 40, false, 1, {0, 0, 255}},
      {"textured, another clear colour", {0, 0, 0, 1}, 40, true, 0, {0, 0, 0}},
      {"plain, just short of the fog end", {0, 0, 1, 1}, 29.9f, false, 1, {1, 0, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Camera* cam = AddCamera({0, 0, 0}, c.clear);
    engine::MeshRenderer* q = AddQuad({0, 0, c.depth}, 2, {1, 0, 0, 1});
    if (c.textured)
      q->GetMaterial().mainTexture =
          std::make_shared<engine::Texture>(2, 2, std::vector<Color>(4, Color{1, 0, 0, 1}));
    Frame();
    EXPECT_EQ(pipeline->LastStats().meshes, c.meshes);
    engine::Vector3 s = cam->WorldToScreenPoint({0, 0, c.depth}, kWidth, kHeight);
    EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), c.seen.r, c.seen.g, c.seen.b, 2);
    // Each case builds its own camera and quad. Left in the scene, they would add to the next
    // case's mesh count and image.
    eng->GetScene().Destroy(&cam->GetGameObject());
    eng->GetScene().Destroy(&q->GetGameObject());
    Frame();
  }
}

TEST_F(FogRenderTest, FogKeepsItsGradientAcrossOneLargeTriangle) {
  // One face running from the fog start deep into the fog: its corners' colours are far apart,
  // so the face shades smoothly and is not drawn in one mean colour.
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0, 0, 1, 1});
  RenderSettings::SetFogStartDistance(8);
  RenderSettings::SetFogEndDistance(24);
  engine::Camera* cam = AddCamera({0, 0, 0}, {0, 0, 0, 1});
  for (bool textured : {false, true}) {
    SCOPED_TRACE(textured ? "textured" : "plain");
    engine::MeshRenderer* q = AddQuad({0, 0, 16}, 16, {1, 0, 0, 1});
    // The turn moves the edges, 8 units from the centre, by 8 * sin 60 = 6.9 in depth: the face
    // runs from about 9.1 to 22.9, wholly between fog start 8 and end 24.
    q->GetTransform().SetLocalEulerAngles({0, -60, 0});  // left edge near, right edge far
    if (textured)
      q->GetMaterial().mainTexture =
          std::make_shared<engine::Texture>(2, 2, std::vector<Color>(4, Color{1, 0, 0, 1}));
    Frame();
    // Two points left of the centre, on the same side of either diagonal: one triangle.
    auto redAt = [&](float x) {
      engine::Vector3 p = cam->WorldToScreenPoint(q->GetTransform().TransformPoint({x * 16, 0, -0.01f}), kWidth, kHeight);
      return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)).r;
    };
    // By the fog formula these points lie at depths of about 10.5 and 14.6, with factors near 0.85
    // and 0.59. One mean colour for the triangle would make both reds equal; the margin of 25 is
    // well below the expected gap.
    int redNear = redAt(-0.4f), redFar = redAt(-0.1f);
    EXPECT_GT(redNear, redFar + 25);
    EXPECT_GT(redFar, 0);  // still short of the fog end
    eng->GetScene().Destroy(&q->GetGameObject());
    Frame();
  }
}

TEST_F(FogRenderTest, TexturedSurfacesAreFoggedToo) {
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0, 0, 0, 1});
  RenderSettings::SetFogStartDistance(0);
  RenderSettings::SetFogEndDistance(20);
  engine::Camera* cam = AddCamera({0, 0, 0}, {0, 0, 0, 1});
  engine::MeshRenderer* q = AddQuad({0, 0, 10}, 3, {1, 1, 1, 1});
  q->GetMaterial().mainTexture = std::make_shared<engine::Texture>(
      2, 2, std::vector<Color>(4, Color{1, 1, 1, 1}));
  Frame();
  engine::Vector3 s = cam->WorldToScreenPoint({0, 0, 10}, kWidth, kHeight);
  // Depth 10 is half way to the fog end at 20, so white over black fog comes out at half level,
  // 128.
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), 128, 128, 128, 3);
}

TEST_F(FogRenderTest, LightIsPerVertexFromOneDirectionPlusAmbientSaveTheEmittedShare) {
  RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
  RenderSettings::SetLightColor({0.6f, 0.6f, 0.6f, 1});
  engine::Camera* cam = AddCamera({0, 0, -10});
  engine::MeshRenderer* q = AddQuad({0, 0, 0}, 4, {1, 1, 1, 1});
  q->GetMaterial().lit = true;
  struct Case {
    // The direction is the way the light travels, so +z falls straight onto a face that looks back
    // at the camera along -z. {0, -1, 1} is not unit length and must be normalised, or the 45
    // degree case would come out as bright as the first.
    engine::Vector3 direction;
    float emission;
    // Lit share = ambient + light * cosine, with the cosine held at 0 from behind. Emission e then
    // gives e + (1 - e) * lit, so 0.5 with the light behind is 0.5 + 0.5 * 0.2 = 0.6.
    float expected;
  } cases[] = {
      {{0, 0, 1}, 0, 0.8f},                    // straight onto the face towards the camera
      {{0, -1, 1}, 0, 0.2f + 0.6f * 0.7071f},  // at 45 degrees
      {{0, 0, -1}, 0, 0.2f},                   // from behind: ambient only
      {{0, 0, -1}, 0.5f, 0.5f + 0.5f * 0.2f},  // half its colour whatever the light
      {{0, 0, 1}, 0.5f, 0.5f + 0.5f * 0.8f},
      {{0, 0, -1}, 1, 1},                      // all of it: as if unlit
  };
  engine::Vector3 s = cam->WorldToScreenPoint({0, 0, 0}, kWidth, kHeight);
  for (const Case& c : cases) {
    RenderSettings::SetLightDirection(c.direction);
    q->GetMaterial().emission = c.emission;
    Frame();
    int v = Channel(c.expected);
    SCOPED_TRACE(testing::Message() << "emission " << c.emission);
    EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), v, v, v, 2);
  }
}

TEST_F(FogRenderTest, MaterialsFollowTheScenesTintByTheirShare) {
  engine::Camera* cam = AddCamera({0, 0, -10});
  engine::MeshRenderer* q = AddQuad({0, 0, 0}, 4, {1, 0, 0, 1});
  engine::Vector3 s = cam->WorldToScreenPoint({0, 0, 0}, kWidth, kHeight);
  struct Case {
    engine::Color tint;
    // The colour moves towards the tint by share * tint alpha: 0.5 * 0.5 = 0.25 lifts green from 0
    // to 0.25. Blue is checked against the green value, which holds because the tints that have
    // any weight here are grey.
    float share;
    float red, green;
  } cases[] = {
      {{1, 1, 1, 0.5f}, 1, 1, 0.5f},      // half way to white
      {{1, 1, 1, 0.5f}, 0.5f, 1, 0.25f},  // half of that
      {{1, 1, 1, 0.5f}, 0, 1, 0},         // a material that does not follow it
      {{0, 0, 0, 1}, 0.5f, 0.5f, 0},      // towards black
      {{0, 1, 0, 0}, 1, 1, 0},            // no tint
  };
  for (const Case& c : cases) {
    RenderSettings::SetTint(c.tint);
    q->GetMaterial().sceneTint = c.share;
    Frame();
    SCOPED_TRACE(testing::Message() << "share " << c.share << " of tint alpha " << c.tint.a);
    EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), Channel(c.red), Channel(c.green), Channel(c.green), 2);
  }
}

}  // namespace
