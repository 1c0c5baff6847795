// The software rasteriser that fills the seabed straight into the output's pixels: which pixels
// a triangle covers, how texels, vertex colour and fog mix, and the clip rectangle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/SoftwareRaster.h"
#include "engine/render/Texture.h"

namespace {

using engine::SoftwareRaster;

constexpr std::uint32_t kBackground = 0xFF000000u;

struct Canvas {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  Canvas() { SDL_FillRect(s, nullptr, kBackground); }
  ~Canvas() { SDL_FreeSurface(s); }
  std::uint32_t At(int x, int y) const {
    return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  }
  int Written() const {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) n += At(x, y) != kBackground;
    return n;
  }
};

SDL_Vertex V(float x, float y, float u, float v, SDL_Color c = {255, 255, 255, 255}) {
  return {{x, y}, c, {u, v}};
}

// Two triangles that make the square [x0, x1) x [y0, y1) with texture coordinates 0..1.
std::vector<SDL_Vertex> Square(float x0, float y0, float x1, float y1, SDL_Color c = {255, 255, 255, 255}) {
  return {V(x0, y0, 0, 0, c), V(x1, y0, 1, 0, c), V(x1, y1, 1, 1, c),
          V(x0, y0, 0, 0, c), V(x1, y1, 1, 1, c), V(x0, y1, 0, 1, c)};
}

TEST(SoftwareRasterTest, TrianglesSharingAnEdgeCoverEveryPixelCentreOnceAndNothingElse) {
  const std::uint32_t white = 0xFFFFFFFFu;
  struct Case {
    float x0, y0, x1, y1;
    int pixels;
  } cases[] = {
      {2, 2, 12, 12, 100},              // on pixel edges: exactly the 10 x 10 pixels
      {2.4f, 2.4f, 12.4f, 12.4f, 100},  // shifted by less than half a pixel: still 10 x 10
      {2.6f, 2.6f, 5.4f, 5.4f, 4},      // only the centres 3.5 and 4.5 lie inside: 2 x 2
      {-8, -8, 40, 40, 256},            // far past the surface: clipped to it
  };
  for (const Case& c : cases) {
    Canvas canvas;
    auto tris = Square(c.x0, c.y0, c.x1, c.y1);
    SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, {&white, 1, 1}, tris);
    EXPECT_EQ(canvas.Written(), c.pixels) << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1;
  }
}

TEST(SoftwareRasterTest, TheClipRectangleBoundsWhatIsWritten) {
  const std::uint32_t white = 0xFFFFFFFFu;
  Canvas canvas;
  auto tris = Square(0, 0, 16, 16);
  SoftwareRaster::Fill({canvas.s, {4, 5, 3, 2}, {}}, {&white, 1, 1}, tris);
  EXPECT_EQ(canvas.Written(), 6);
  EXPECT_NE(canvas.At(4, 5), kBackground);
  EXPECT_NE(canvas.At(6, 6), kBackground);
  EXPECT_EQ(canvas.At(7, 6), kBackground);
  EXPECT_EQ(canvas.At(4, 7), kBackground);
}

TEST(SoftwareRasterTest, TexelsRepeatRowsFromTheTop) {
  // A 2 x 2 image: red, green / blue, white; shown twice in each direction over 8 x 8 pixels.
  const std::uint32_t texels[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  Canvas canvas;
  auto tris = Square(0, 0, 8, 8);
  SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, {texels, 2, 2, 2}, tris);
  EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(canvas.At(3, 0) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(canvas.At(0, 3) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(canvas.At(4, 4) & 0xFFFFFFu, 0xFF0000u);  // the second copy starts again
  EXPECT_EQ(canvas.At(7, 7) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(SoftwareRasterTest, TheVertexColourModulatesAndItsAlphaMixesTowardsTheFog) {
  const std::uint32_t texel = 0xFFC86432u;  // 200, 100, 50
  const SDL_Color fog{0, 60, 240, 255};
  struct Case {
    SDL_Color vertex;
    int r, g, b;
  } cases[] = {
      {{255, 255, 255, 255}, 200, 100, 50},  // own colour
      {{128, 255, 0, 255}, 100, 100, 0},     // modulated
      {{255, 255, 255, 0}, 0, 60, 240},      // wholly in the fog
      {{255, 255, 255, 128}, 100, 80, 145},  // half way
  };
  for (const Case& c : cases) {
    Canvas canvas;
    auto tris = Square(0, 0, 4, 4, c.vertex);
    SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, fog}, {&texel, 1, 1}, tris);
    const std::uint32_t p = canvas.At(1, 1);
    EXPECT_NEAR(static_cast<int>(p >> 16 & 0xFF), c.r, 2) << int(c.vertex.r) << "/" << int(c.vertex.a);
    EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), c.g, 2) << int(c.vertex.r) << "/" << int(c.vertex.a);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), c.b, 2) << int(c.vertex.r) << "/" << int(c.vertex.a);
    EXPECT_EQ(p >> 24, 0xFFu);  // opaque
  }
  // Corners that differ are interpolated across the triangle: fog at the left, own at the right.
  Canvas canvas;
  std::vector<SDL_Vertex> ramp = {V(0, 0, 0, 0, {255, 255, 255, 0}), V(16, 0, 1, 0), V(16, 16, 1, 1),
                                  V(0, 0, 0, 0, {255, 255, 255, 0}), V(16, 16, 1, 1), V(0, 16, 0, 1, {255, 255, 255, 0})};
  SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, fog}, {&texel, 1, 1}, ramp);
  int left = static_cast<int>(canvas.At(0, 8) >> 16 & 0xFF), mid = static_cast<int>(canvas.At(8, 8) >> 16 & 0xFF),
      right = static_cast<int>(canvas.At(15, 8) >> 16 & 0xFF);
  EXPECT_LT(left, 15);
  EXPECT_NEAR(mid, 106, 8);
  EXPECT_GT(right, 185);
}

TEST(SoftwareRasterTest, PremultipliedTexelsDrawWhatTheVertexColourWouldHaveMade) {
  engine::Texture texture(2, 1, {{0.8f, 0.4f, 0.2f, 1}, {0.1f, 0.9f, 0.5f, 1}});
  const SDL_Color lit{200, 150, 90, 255}, other{40, 255, 120, 255};
  const SDL_Color fog{10, 20, 30, 255};
  for (SDL_Color c : {lit, other, lit}) {  // a colour asked again comes from the kept copies
    Canvas byVertex, byTexels;
    auto tris = Square(0, 0, 16, 16, {c.r, c.g, c.b, 170});
    SoftwareRaster::Fill({byVertex.s, {0, 0, 16, 16}, fog}, {texture.Texels().data(), 2, 1, 2}, tris);
    SoftwareRaster::Fill({byTexels.s, {0, 0, 16, 16}, fog}, {texture.Texels(c).data(), 2, 1, 2, true}, tris);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(byVertex.At(x, y), byTexels.At(x, y)) << x << "," << y;
  }
  EXPECT_EQ(&texture.Texels({255, 255, 255, 255}), &texture.Texels());  // white needs no copy
}

TEST(SoftwareRasterTest, OnlySurfacesOfEightBitChannelsInFourBytesAreDrawnInto) {
  SDL_Surface* rgb565 = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* xrgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* abgr = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  EXPECT_FALSE(SoftwareRaster::Supports(rgb565));
  EXPECT_FALSE(SoftwareRaster::Supports(nullptr));
  EXPECT_TRUE(SoftwareRaster::Supports(xrgb));
  EXPECT_TRUE(SoftwareRaster::Supports(abgr));
  // Another channel order gets the same colour.
  const std::uint32_t texel = 0xFFC86432u;
  auto tris = Square(0, 0, 4, 4);
  SoftwareRaster::Fill({abgr, {0, 0, 4, 4}, {}}, {&texel, 1, 1}, tris);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(static_cast<const Uint32*>(abgr->pixels)[5], abgr->format, &r, &g, &b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(b, 50);
  SDL_FreeSurface(rgb565);
  SDL_FreeSurface(xrgb);
  SDL_FreeSurface(abgr);
}

}  // namespace

namespace {

SDL_Color Rgb(std::uint32_t p) { return {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), 255}; }

TEST(SoftwareRasterTest, VertexColouredTrianglesReplaceOrBlendByTheirAlpha) {
  using Mode = SoftwareRaster::Mode;
  struct Case {
    Mode mode;
    SDL_Color colour;
    int r, g, b;
  } cases[] = {
      {Mode::Opaque, {200, 100, 50, 0}, 200, 100, 50},    // opaque ignores alpha
      {Mode::Blended, {200, 100, 50, 255}, 200, 100, 50},  // full alpha replaces
      {Mode::Blended, {200, 100, 50, 128}, 100, 50, 25},   // half over black
      {Mode::Blended, {200, 100, 50, 0}, 0, 0, 0},         // nothing to see
  };
  for (const Case& c : cases) {
    Canvas canvas;
    auto tris = Square(0, 0, 8, 8, c.colour);
    SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, tris, c.mode);
    const SDL_Color p = Rgb(canvas.At(3, 3));
    EXPECT_NEAR(p.r, c.r, 2) << int(c.mode) << "/" << int(c.colour.a);
    EXPECT_NEAR(p.g, c.g, 2) << int(c.mode) << "/" << int(c.colour.a);
    EXPECT_NEAR(p.b, c.b, 2) << int(c.mode) << "/" << int(c.colour.a);
  }
  // Corners that differ are interpolated, in colour and in alpha.
  Canvas canvas;
  std::vector<SDL_Vertex> ramp = {V(0, 0, 0, 0, {0, 0, 0, 0}), V(16, 0, 1, 0), V(16, 16, 1, 1),
                                  V(0, 0, 0, 0, {0, 0, 0, 0}), V(16, 16, 1, 1), V(0, 16, 0, 1, {0, 0, 0, 0})};
  SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, ramp, Mode::Blended);
  EXPECT_LT(Rgb(canvas.At(0, 8)).r, 10);
  EXPECT_NEAR(Rgb(canvas.At(8, 8)).r, 64, 12);  // half the colour at half the alpha
  EXPECT_GT(Rgb(canvas.At(15, 8)).r, 220);
}

TEST(SoftwareRasterTest, BlendedTexturedTrianglesTakeTheTexelsAlphaTimesTheVertexAlpha) {
  // Left texel opaque red, right texel half-transparent white; over blue.
  const std::uint32_t texels[] = {0xFFFF0000u, 0x80FFFFFFu};
  Canvas canvas;
  SDL_FillRect(canvas.s, nullptr, 0xFF0000FFu);
  auto tris = Square(0, 0, 8, 4, {255, 255, 255, 128});
  SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, {texels, 2, 1}, tris, SoftwareRaster::Mode::Blended);
  const SDL_Color left = Rgb(canvas.At(1, 1)), right = Rgb(canvas.At(6, 1));
  EXPECT_NEAR(left.r, 128, 3);
  EXPECT_NEAR(left.b, 127, 3);
  EXPECT_NEAR(right.r, 64, 3);   // a quarter of white
  EXPECT_NEAR(right.b, 255, 3);  // over full blue
  EXPECT_EQ(canvas.At(9, 1), 0xFF0000FFu);  // outside: untouched
}

TEST(SoftwareRasterTest, VertexColouredCornersSnapToWholePixelsAsTheyWereDrawnBefore) {
  // The same square as the fogged fill's [2.6, 5.4)² (2 x 2 pixels) covers [2, 5)² here.
  Canvas canvas;
  auto tris = Square(2.6f, 2.6f, 5.4f, 5.4f);
  SoftwareRaster::Fill({canvas.s, {0, 0, 16, 16}, {}}, tris, SoftwareRaster::Mode::Opaque);
  EXPECT_EQ(canvas.Written(), 9);
  EXPECT_NE(canvas.At(2, 2), kBackground);
  EXPECT_EQ(canvas.At(5, 5), kBackground);
}

}  // namespace

namespace {

// A 2 x 2 image: opaque red, half-transparent white / transparent, opaque green.
struct Sheet {
  std::uint32_t texels[4] = {SoftwareRaster::Premultiply(0xFFFF0000u), SoftwareRaster::Premultiply(0x80FFFFFFu),
                             SoftwareRaster::Premultiply(0x00FFFFFFu), SoftwareRaster::Premultiply(0xFF00FF00u)};
  SoftwareRaster::Image image{texels, 2, 2, 2};
};

TEST(SoftwareRasterCopyTest, QuadsBlendTheirTintedTexelsOverWhatIsThere) {
  struct Case {
    SDL_Color tint;
    SDL_Color red, halfWhite, clear;  // over grey (100, 100, 100)
  } cases[] = {
      {{255, 255, 255, 255}, {255, 0, 0, 255}, {178, 178, 178, 255}, {100, 100, 100, 255}},  // white
      {{255, 255, 255, 128}, {178, 50, 50, 255}, {139, 139, 139, 255}, {100, 100, 100, 255}},  // fading
      {{0, 0, 255, 255}, {0, 0, 0, 255}, {50, 50, 178, 255}, {100, 100, 100, 255}},           // tinted blue
  };
  Sheet sheet;
  for (const Case& c : cases) {
    Canvas canvas;
    SDL_FillRect(canvas.s, nullptr, 0xFF646464u);
    const SoftwareRaster::Quad quad{{0, 0, 2, 2}, {4, 4, 2, 2}};
    SoftwareRaster::Copy({canvas.s, {0, 0, 16, 16}, {}}, sheet.image, {&quad, 1}, c.tint);
    auto expect = [&](int x, int y, SDL_Color e) {
      const SDL_Color p = Rgb(canvas.At(x, y));
      EXPECT_NEAR(p.r, e.r, 2) << x << "," << y << " tint a " << int(c.tint.a);
      EXPECT_NEAR(p.g, e.g, 2) << x << "," << y << " tint a " << int(c.tint.a);
      EXPECT_NEAR(p.b, e.b, 2) << x << "," << y << " tint a " << int(c.tint.a);
    };
    expect(4, 4, c.red);
    expect(5, 4, c.halfWhite);
    expect(4, 5, c.clear);
    expect(3, 4, {100, 100, 100, 255});  // outside the quad
  }
}

TEST(SoftwareRasterCopyTest, StretchedQuadsTakeTheTexelUnderEachPixelCentreWithinTheClip) {
  Sheet sheet;
  Canvas canvas;
  // The image stretched over 8 x 8 pixels: each texel covers 4 x 4 of them.
  const SoftwareRaster::Quad quad{{0, 0, 2, 2}, {0, 0, 8, 8}};
  SoftwareRaster::Copy({canvas.s, {0, 0, 16, 16}, {}}, sheet.image, {&quad, 1}, {255, 255, 255, 255});
  EXPECT_EQ(canvas.At(3, 3) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(canvas.At(4, 4) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(canvas.At(7, 0) & 0xFFFFFFu, 0x808080u);  // half white over black
  EXPECT_EQ(canvas.At(8, 0), kBackground);
  // A clip keeps the mapping of the whole quad.
  Canvas clipped;
  SoftwareRaster::Copy({clipped.s, {4, 4, 2, 2}, {}}, sheet.image, {&quad, 1}, {255, 255, 255, 255});
  EXPECT_EQ(clipped.Written(), 4);
  EXPECT_EQ(clipped.At(4, 4) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(clipped.At(3, 3), kBackground);
  // A source reaching past the image reads none of the texels outside it.
  Canvas past;
  const SoftwareRaster::Quad beyond{{1, 0, 4, 2}, {0, 0, 4, 2}};
  SoftwareRaster::Copy({past.s, {0, 0, 16, 16}, {}}, sheet.image, {&beyond, 1}, {255, 255, 255, 255});
  EXPECT_EQ(past.At(0, 1) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(past.At(1, 1), kBackground);
}

}  // namespace
