/*
 * Draws the interface's sprites into one square surface and serves it as an SDL texture or as
 * premultiplied texels. The constructor paints the built-in pieces from signed distance functions
 * through Sketch, and later sprites come in by Paint or Place. Place finds room in a simple row
 * packer, records the sprite and raises version_. Texture and Image each remember the version they
 * were built from and rebuild when it differs. Without a surface, Place and Texture yield nothing
 * and Image stays empty.
 */
#include "engine/widgets/UIAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/Log.h"
#include "engine/widgets/UIDraw.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 1024;
// Empty texels between neighbouring sprites, so that filtered sampling at an edge does not pick up
// the next one.
constexpr int kPad = 2;

// The atlas's own pieces, one after the other: Begin places a sprite, Fill and Layer draw it.
struct Sketch {
  UIAtlas& atlas;
  // Empty when Place failed; Layer and Fill then do nothing, so the constructor needs no checks of
  // its own.
  std::optional<UIAtlasCanvas> canvas;
  void Begin(std::string name, int w, int h, UIBorder border = {}) { canvas = atlas.Place(std::move(name), w, h, border); }
  void Layer(const UIAtlasCanvas::Sdf& sdf, const UIAtlasCanvas::Shade& shade) {
    if (canvas) canvas->Layer(sdf, shade);
  }
  void Fill(const UIAtlasCanvas::Sdf& sdf, Color c) {
    if (canvas) canvas->Fill(sdf, c);
  }
};

}  // namespace

UIAtlas::UIAtlas() {
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kAtlasSize, kAtlasSize, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface_) {
    Log::Error("widgets: cannot make the atlas surface: {}", SDL_GetError());
    return;
  }
  // Starts fully transparent, so whatever no shape covers stays invisible.
  SDL_FillRect(surface_.get(), nullptr, 0);
  using namespace UIShape;
  Sketch a{*this, std::nullopt};
  const Color white = Color::White();
  // A vertical grey gradient over a height h centred on y = 0, with y growing downwards. For the
  // button's 1.0 to 0.78 over 50, y = -25 gives 1.0, y = 0 gives 0.89 and y = 25 gives 0.78.
  auto vgrad = [](float top, float bottom, float h) {
    return [=](Vector2 p) {
      float t = Clamp01(p.y / h + 0.5f);
      float v = Lerp(top, bottom, t);
      return Color{v, v, v, 1};
    };
  };

  a.Begin("white", 8, 8, {3, 3, 3, 3});
  a.Fill([](Vector2 p) { return RoundBox(p, {4, 4}, 0) - 1.0f; }, white);

  // The insets must contain the rounded corners, or slicing would stretch the curves. Here the box
  // starts 1 pixel in and has radius 16, so a corner ends at 17, inside the inset of 20.
  a.Begin("button", 96, 56, {20, 20, 20, 20});
  a.Fill([](Vector2 p) { return RoundBox(p, {47, 27}, 16); }, Color{0.55f, 0.55f, 0.6f});
  // The face spans y -25 to 22 inside a base of -27 to 27, leaving a dark rim of 2 pixels above
  // and 5 below, which makes the button look raised.
  a.Layer([](Vector2 p) { return RoundBox(p - Vector2{0, -1.5f}, {44, 23.5f}, 13.5f); }, vgrad(1.0f, 0.78f, 50));

  a.Begin("panel", 96, 96, {28, 28, 28, 28});
  a.Fill([](Vector2 p) { return RoundBox(p, {47, 47}, 24); }, Color{1, 1, 1, 1});
  // The absolute distance minus 1.2 turns the box into an outline 2.4 pixels wide; the frame and
  // the rings use the same form.
  a.Fill([](Vector2 p) { return std::fabs(RoundBox(p, {44, 44}, 21)) - 1.2f; }, Color{0.75f, 0.8f, 0.85f});

  a.Begin("frame", 96, 96, {28, 28, 28, 28});
  a.Fill([](Vector2 p) { return std::fabs(RoundBox(p, {44, 44}, 22)) - 2.5f; }, white);

  a.Begin("ring", 128, 128);
  a.Fill([](Vector2 p) { return std::fabs(Circle(p, 54)) - 8.0f; }, white);

  a.Begin("circle", 64, 64);
  a.Fill([](Vector2 p) { return Circle(p, 30); }, white);

  a.Begin("thumb", 48, 48);
  a.Fill([](Vector2 p) { return Circle(p, 22); }, Color{0.5f, 0.5f, 0.55f});
  a.Layer([](Vector2 p) { return Circle(p, 19); }, vgrad(1.0f, 0.85f, 40));

  // The round ends take 1 pixel of margin plus 11 of radius, hence side insets of 12; only the 8
  // columns between them stretch.
  a.Begin("bar", 32, 24, {12, 11, 12, 11});
  a.Fill([](Vector2 p) { return RoundBox(p, {15, 11}, 11); }, white);

  a.Begin("checkbox", 48, 48, {14, 14, 14, 14});
  a.Fill([](Vector2 p) { return RoundBox(p, {22, 22}, 9); }, Color{0.55f, 0.55f, 0.6f});
  a.Fill([](Vector2 p) { return RoundBox(p, {19, 19}, 7); }, white);

  a.Begin("checkmark", 48, 48);
  // The minimum of two distances is the union of the shapes, so the two strokes join at (-4, 10).
  a.Fill([](Vector2 p) { return std::min(Segment(p, {-13, 1}, {-4, 10}, 4.5f), Segment(p, {-4, 10}, {14, -11}, 4.5f)); },
         white);

  a.Begin("arrow_left", 64, 64);
  a.Fill([](Vector2 p) { return std::min(Segment(p, {8, -20}, {-12, 0}, 6), Segment(p, {-12, 0}, {8, 20}, 6)); }, white);
  a.Begin("arrow_right", 64, 64);
  a.Fill([](Vector2 p) { return std::min(Segment(p, {-8, -20}, {12, 0}, 6), Segment(p, {12, 0}, {-8, 20}, 6)); }, white);

  a.Begin("point", 64, 64);
  a.Fill([](Vector2 p) { return Circle(p, 29); }, Color{0.85f, 0.6f, 0.1f});
  a.Layer([](Vector2 p) { return Circle(p, 25); }, [](Vector2 p) {
    float t = Clamp01(p.y / 50 + 0.5f);
    return Color{1.0f, Lerp(0.9f, 0.7f, t), Lerp(0.35f, 0.15f, t)};
  });
  a.Fill([](Vector2 p) { return Star5(p, 15, 0.45f); }, Color{1.0f, 0.97f, 0.8f});

  a.Begin("level", 64, 64);
  // The smaller star drawn next covers all but the rim of this one, which remains as a dark
  // outline.
  a.Fill([](Vector2 p) { return Star5(p - Vector2{0, 2}, 30, 0.5f) - 1.0f; }, Color{0.15f, 0.35f, 0.75f});
  a.Fill([](Vector2 p) { return Star5(p - Vector2{0, 2}, 26, 0.5f); }, Color{0.45f, 0.8f, 1.0f});

  a.Begin("bubble", 32, 32);
  a.Fill([](Vector2 p) { return std::fabs(Circle(p, 13)) - 1.5f; }, Color{1, 1, 1, 0.9f});
  a.Fill([](Vector2 p) { return Circle(p - Vector2{-5, -5}, 3); }, Color{1, 1, 1, 0.8f});

  // A padlock: the shackle's arc and legs over a rounded body with a keyhole.
  a.Begin("lock", 48, 48);
  a.Fill(
      [](Vector2 p) {
        // The maximum intersects the ring with the half-plane above y = -5, keeping just the upper
        // arc. The legs continue it downwards at x = -9 and 9 with the same thickness, and end at
        // y = 2, inside the body that starts at y = -2.
        float arc = std::max(std::fabs(Circle(p - Vector2{0, -5}, 9)) - 3.0f, p.y + 5);
        float legs = std::min(Segment(p, {-9, -5}, {-9, 2}, 3), Segment(p, {9, -5}, {9, 2}, 3));
        return std::min({arc, legs, RoundBox(p - Vector2{0, 9}, {15, 11}, 4)});
      },
      white);
  a.Fill([](Vector2 p) { return std::min(Circle(p - Vector2{0, 7}, 3.5f), Segment(p, {0, 8}, {0, 14}, 1.8f)); },
         Color{0.2f, 0.22f, 0.28f});

  // The large round pieces (emblems, the revive button and its ring) at the size they are shown:
  // the software renderer samples the nearest texel, so an enlarged small circle turns blocky.
  a.Begin("circle_large", 192, 192);
  a.Fill([](Vector2 p) { return Circle(p, 94); }, white);
  a.Begin("ring_large", 288, 288);
  // The small ring scaled by 2.25: radius 54 becomes 121.5 and half-width 8 becomes 18.
  a.Fill([](Vector2 p) { return std::fabs(Circle(p, 121.5f)) - 18.0f; }, white);

  // Opaque to its edge and wide, for filled bars: a short fill is drawn from the sprite's first
  // texels, which in "white" are its soft rim, and the software renderer drops a triangle whose
  // texture span is under one texel (a bar at 2 % of "white" showed nothing).
  a.Begin("solid", 64, 8);
  a.Fill([](Vector2 p) { return RoundBox(p, {32, 4}, 0) - 4.0f; }, white);

}

UIAtlas::~UIAtlas() = default;

// Registers the sprite and returns a canvas over its rectangle. A known name with an unchanged
// size keeps its place, so its texture coordinates stay valid. With another size it gets a new
// place, and the old area is not used again.
std::optional<UIAtlasCanvas> UIAtlas::Place(std::string name, int w, int h, UIBorder border) {
  if (!surface_ || w <= 0 || h <= 0) return std::nullopt;
  SDL_Rect rect;
  if (auto it = sprites_.find(name); it != sprites_.end() && it->second.rect.w == w && it->second.rect.h == h) {
    rect = it->second.rect;  // painted again in its place
    SDL_FillRect(surface_.get(), &rect, 0);
  } else {
    // Opens a new row below the tallest sprite of the current one when the width does not fit: at
    // x_ = 980 a sprite 64 wide would need 1046 of the 1024 texels.
    if (x_ + w + kPad > kAtlasSize) {
      x_ = kPad;
      y_ += rowHeight_ + kPad;
      rowHeight_ = 0;
    }
    if (y_ + h + kPad > kAtlasSize) {
      Log::Error("widgets: the interface atlas is full at '{}'", name);
      // Leaves before sprites_ is touched, so an earlier sprite of this name remains usable.
      return std::nullopt;
    }
    rect = {x_, y_, w, h};
    x_ += w + kPad;
    rowHeight_ = std::max(rowHeight_, h);
  }
  sprites_[name] = UISpriteData{name, rect, border};
  // Raised before the caller has drawn anything, so drawing must be finished before Texture or
  // Image is next called, or they would cache a half-painted sprite under this version.
  ++version_;
  return UIAtlasCanvas(*surface_, rect);
}

bool UIAtlas::Paint(std::string name, int w, int h, const std::function<void(UIAtlasCanvas&)>& paint, UIBorder border) {
  std::optional<UIAtlasCanvas> canvas = Place(std::move(name), w, h, border);
  if (!canvas) return false;
  paint(*canvas);
  return true;
}

UIAtlas& UIAtlas::Default() {
  static UIAtlas atlas;
  return atlas;
}

// The pointer stays valid as later sprites are added, since map nodes do not move and no sprite is
// removed; repainting the name updates the data behind it.
const UISpriteData* UIAtlas::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> UIAtlas::Names() const {
  std::vector<std::string> out;
  for (auto& [name, s] : sprites_) out.push_back(name);
  return out;
}

// One divisor serves both axes because the atlas is square. The first sprite, "white", lies at x 2
// to 10, giving u from 2/1024 to 10/1024.
UVRect UIAtlas::UV(const UISpriteData& s) const {
  float w = static_cast<float>(kAtlasSize);
  return {static_cast<float>(s.rect.x) / w, static_cast<float>(s.rect.y) / w, static_cast<float>(s.rect.x + s.rect.w) / w,
          static_cast<float>(s.rect.y + s.rect.h) / w};
}

SDL_Texture* UIAtlas::Texture(const UIDrawTarget& target) {
  if (!surface_ || !target.renderer) return nullptr;
  // Once the lifetime has expired, the renderer is taken to be gone and its textures with it, so
  // texture_ must be neither used nor destroyed. It also tells a new renderer at the same address
  // from the old one.
  bool alive = !lifetime_.expired();
  if (texture_ && alive && renderer_ == target.renderer && uploaded_ == version_) return texture_;
  // Also reached when the renderer is the same but a sprite was painted since the upload. Only one
  // texture is kept, so switching between two renderers rebuilds it each time.
  if (texture_ && alive) SDL_DestroyTexture(texture_);  // another renderer's, still alive
  // In the output's pixel order (as the glyph pages): the software renderer then blends the
  // sprites with its fast same-format blitters instead of converting every pixel.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0);
  texture_ = argb ? SDL_CreateTextureFromSurface(target.renderer, argb) : nullptr;
  if (argb) SDL_FreeSurface(argb);
  if (!texture_) {
    Log::Error("widgets: cannot make the atlas texture: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  renderer_ = target.renderer;
  lifetime_ = target.lifetime;
  uploaded_ = version_;
  return texture_;
}

// The returned image points into premultiplied_, so its texels are overwritten by the next
// rebuild. If the conversion fails, the previous image is returned, and a later call tries again.
const SoftwareRaster::Image& UIAtlas::Image() {
  if ((image_.texels && imaged_ == version_) || !surface_) return image_;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    Log::Error("widgets: cannot convert the atlas: {}", SDL_GetError());
    return image_;
  }
  premultiplied_.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  for (int y = 0; y < argb->h; ++y) {
    // Rows are found by pitch, which counts bytes and may include padding; the copy is packed
    // without any, so its row length is simply the width.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      premultiplied_[static_cast<size_t>(y * argb->w + x)] = SoftwareRaster::Premultiply(row[x]);
  }
  image_ = {premultiplied_.data(), argb->w, argb->h, argb->w};
  imaged_ = version_;
  SDL_FreeSurface(argb);
  return image_;
}

}  // namespace engine
