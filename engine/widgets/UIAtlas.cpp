#include "engine/widgets/UIAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/Log.h"
#include "engine/widgets/UIDraw.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPad = 2;

float Len(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Signed distances in pixels (negative inside).
float RoundBox(Vector2 p, Vector2 half, float r) {
  Vector2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
  Vector2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Circle(Vector2 p, float r) { return Len(p) - r; }
float Segment(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
  Vector2 pa = p - a, ba = b - a;
  float h = Clamp01(Vector2::Dot(pa, ba) / Vector2::Dot(ba, ba));
  return Len(pa - ba * h) - halfWidth;
}
float Ellipse(Vector2 p, Vector2 r) { return (Len({p.x / r.x, p.y / r.y}) - 1.0f) * std::min(r.x, r.y); }
// A convex polygon (either winding): the largest signed distance to its edges' lines.
float Convex(Vector2 p, std::initializer_list<Vector2> pts) {
  const Vector2* v = pts.begin();
  size_t n = pts.size();
  Vector2 centre{};
  for (size_t i = 0; i < n; ++i) centre += v[i];
  centre = centre / static_cast<float>(n);
  float d = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = v[i], e = v[(i + 1) % n] - a;
    Vector2 nrm = Vector2{e.y, -e.x} / Len(e);
    float side = Vector2::Dot(centre - a, nrm) > 0 ? -1.0f : 1.0f;  // outward normal
    d = std::max(d, side * Vector2::Dot(p - a, nrm));
  }
  return d;
}
float Star5(Vector2 p, float r, float rf) {
  p.y = -p.y;  // y up for the folding below
  const Vector2 k1{0.809016994f, -0.587785252f}, k2{-k1.x, k1.y};
  p.x = std::fabs(p.x);
  p = p - k1 * (2.0f * std::max(Vector2::Dot(k1, p), 0.0f));
  p = p - k2 * (2.0f * std::max(Vector2::Dot(k2, p), 0.0f));
  p.x = std::fabs(p.x);
  p.y -= r;
  Vector2 ba = Vector2{-k1.y, k1.x} * rf - Vector2{0, 1};
  float h = std::clamp(Vector2::Dot(p, ba) / Vector2::Dot(ba, ba), 0.0f, r);
  float s = p.y * ba.x - p.x * ba.y;
  return Len(p - ba * h) * (s > 0 ? 1.0f : -1.0f);
}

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

}  // namespace

// Draws sprites into the atlas surface, packing them in rows.
class AtlasPainter {
 public:
  explicit AtlasPainter(UIAtlas& atlas) : atlas_(atlas), s_(atlas.surface_.get()) {}

  using Sdf = std::function<float(Vector2)>;
  using Shade = std::function<Color(Vector2)>;

  // Places a w × h sprite; subsequent Layer calls draw into it (p: pixel centre, origin at the
  // sprite's centre, y down).
  void Begin(std::string name, int w, int h, UIBorder border = {}) {
    if (x_ + w + kPad > kAtlasSize) {
      x_ = kPad;
      y_ += rowHeight_ + kPad;
      rowHeight_ = 0;
    }
    if (y_ + h + kPad > kAtlasSize) {
      Log::Error("widgets: the interface atlas is full at '{}'", name);
      return;
    }
    cur_ = {x_, y_, w, h};
    x_ += w + kPad;
    rowHeight_ = std::max(rowHeight_, h);
    atlas_.sprites_[name] = UISpriteData{name, cur_, border};
  }
  void Layer(const Sdf& sdf, const Shade& shade) {
    auto* px = static_cast<Uint8*>(s_->pixels);
    for (int y = 0; y < cur_.h; ++y)
      for (int x = 0; x < cur_.w; ++x) {
        Vector2 p{static_cast<float>(x) + 0.5f - cur_.w * 0.5f, static_cast<float>(y) + 0.5f - cur_.h * 0.5f};
        float cover = Clamp01(0.5f - sdf(p));
        if (cover <= 0) continue;
        Color c = shade(p);
        float a = c.a * cover;
        Uint8* d = px + (cur_.y + y) * s_->pitch + (cur_.x + x) * 4;
        float da = d[3] / 255.0f;
        float oa = a + da * (1 - a);
        auto mix = [&](int i, float src) {
          float dst = d[i] / 255.0f;
          float v = oa > 0 ? (src * a + dst * da * (1 - a)) / oa : 0;
          d[i] = static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f);
        };
        mix(0, c.r);
        mix(1, c.g);
        mix(2, c.b);
        d[3] = static_cast<Uint8>(Clamp01(oa) * 255.0f + 0.5f);
      }
  }
  void Fill(const Sdf& sdf, Color c) {
    Layer(sdf, [c](Vector2) { return c; });
  }

 private:
  UIAtlas& atlas_;
  SDL_Surface* s_;
  SDL_Rect cur_{};
  int x_ = kPad, y_ = kPad, rowHeight_ = 0;
};

namespace {

struct FishColours {
  Color body, dark, belly, stripe, spot;
};

void PaintFish(AtlasPainter& a, int index, const FishColours& k) {
  float bodyH = 17.0f + static_cast<float>(index % 4) * 2.5f;
  float bodyW = 30.0f - static_cast<float>(index % 3) * 2.0f;
  Vector2 c{6, 0};
  // Tail, fins, body, belly, pattern, eye.
  a.Fill([&](Vector2 p) { return Convex(p, {{-18, 0}, {-42, -20}, {-42, 20}}); }, k.dark);
  a.Fill([&](Vector2 p) { return Convex(p, {{-4, -bodyH + 4}, {8, -bodyH - 10}, {16, -bodyH + 3}}); }, k.dark);
  a.Fill([&](Vector2 p) { return Ellipse(p - c, {bodyW, bodyH}); }, k.body);
  a.Layer([&](Vector2 p) { return std::max(Ellipse(p - c, {bodyW, bodyH}), -(p.y - bodyH * 0.25f)); },
          [&](Vector2) { return Color{k.belly.r, k.belly.g, k.belly.b, 0.8f}; });
  if (index % 3 == 1) {
    for (float sx : {-10.0f, 2.0f})
      a.Layer([&, sx](Vector2 p) { return std::max(Ellipse(p - c, {bodyW, bodyH}), std::fabs(p.x - sx) - 3.0f); },
              [&](Vector2) { return k.stripe; });
  } else if (index % 3 == 2) {
    for (Vector2 sp : {Vector2{-8, -6}, Vector2{4, -9}, Vector2{-2, 2}})
      a.Fill([&, sp](Vector2 p) { return Circle(p - sp, 3.2f); }, k.spot);
  }
  a.Fill([&](Vector2 p) { return Circle(p - Vector2{c.x + bodyW * 0.55f, -4}, 6.0f); }, Color::White());
  a.Fill([&](Vector2 p) { return Circle(p - Vector2{c.x + bodyW * 0.55f + 1.5f, -4}, 3.0f); }, Color{0.05f, 0.05f, 0.1f});
}

// The generic fish pictures "fish_01".."fish_30": a hue wheel.
FishColours HueFish(int index) {
  float hue = static_cast<float>(index) / 30.0f;
  Color dark = Hsv(hue, 0.75f, 0.6f);
  return {Hsv(hue, 0.65f, 0.95f), dark, Hsv(hue, 0.25f, 1.0f), Color{dark.r, dark.g, dark.b, 0.85f},
          Color{1, 1, 1, 0.75f}};
}

// The store's icons "icon_01".."icon_30" in the colours of the game's 30 fish models (body,
// markings), so the picture in the carousel is the fish in the view.
constexpr Color kModelColours[30][2] = {
    {{1.00f, 0.45f, 0.08f}, {0.97f, 0.97f, 0.95f}}, {{0.12f, 0.30f, 0.95f}, {1.00f, 0.85f, 0.10f}},
    {{1.00f, 0.90f, 0.10f}, {0.97f, 0.97f, 0.95f}}, {{0.92f, 0.95f, 0.82f}, {1.00f, 0.88f, 0.35f}},
    {{0.05f, 0.35f, 1.00f}, {0.20f, 0.55f, 1.00f}}, {{0.45f, 0.95f, 0.70f}, {0.80f, 1.00f, 0.90f}},
    {{1.00f, 0.95f, 0.80f}, {1.00f, 0.25f, 0.15f}}, {{0.62f, 0.20f, 0.90f}, {1.00f, 0.82f, 0.10f}},
    {{0.10f, 0.55f, 0.75f}, {1.00f, 0.50f, 0.10f}}, {{1.00f, 0.22f, 0.08f}, {1.00f, 0.60f, 0.10f}},
    {{0.98f, 0.97f, 0.92f}, {0.95f, 0.52f, 0.12f}}, {{0.98f, 0.98f, 0.95f}, {1.00f, 0.85f, 0.15f}},
    {{0.85f, 0.75f, 0.50f}, {0.98f, 0.96f, 0.90f}}, {{0.12f, 0.14f, 0.40f}, {0.97f, 0.97f, 0.95f}},
    {{1.00f, 0.92f, 0.85f}, {0.85f, 0.22f, 0.15f}}, {{1.00f, 0.75f, 0.15f}, {0.85f, 0.55f, 0.10f}},
    {{0.15f, 0.80f, 0.40f}, {1.00f, 0.55f, 0.15f}}, {{0.10f, 0.20f, 0.75f}, {1.00f, 0.85f, 0.15f}},
    {{0.20f, 0.60f, 0.55f}, {0.35f, 0.75f, 0.70f}}, {{0.90f, 0.75f, 0.30f}, {0.55f, 0.75f, 0.25f}},
    {{0.72f, 0.75f, 0.80f}, {0.50f, 0.54f, 0.60f}}, {{0.12f, 0.14f, 0.20f}, {0.95f, 0.95f, 0.97f}},
    {{0.10f, 0.25f, 0.60f}, {0.85f, 0.88f, 0.92f}}, {{0.32f, 0.25f, 0.40f}, {0.80f, 0.78f, 0.85f}},
    {{1.00f, 0.62f, 0.10f}, {1.00f, 0.98f, 0.92f}}, {{0.85f, 0.85f, 0.90f}, {0.55f, 0.58f, 0.70f}},
    {{0.12f, 0.15f, 0.28f}, {0.35f, 0.40f, 0.55f}}, {{0.14f, 0.24f, 0.55f}, {0.85f, 0.88f, 0.95f}},
    {{0.85f, 0.88f, 0.90f}, {0.70f, 0.75f, 0.85f}}, {{0.10f, 0.06f, 0.14f}, {0.45f, 0.20f, 0.80f}},
};

Color Mix(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), 1}; }

FishColours ModelFish(int index) {
  Color body = kModelColours[index][0];
  const Color marks = kModelColours[index][1];
  // A deep-sea fish stays visible on the store's dark slots.
  if (std::max({body.r, body.g, body.b}) < 0.45f) body = Mix(body, marks, 0.3f);
  const Color dark{body.r * 0.62f, body.g * 0.62f, body.b * 0.62f, 1};
  return {body, dark, Mix(body, Color::White(), 0.45f), Color{marks.r, marks.g, marks.b, 0.9f},
          Color{marks.r, marks.g, marks.b, 0.9f}};
}

}  // namespace

UIAtlas::UIAtlas() {
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kAtlasSize, kAtlasSize, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface_) {
    Log::Error("widgets: cannot make the atlas surface: {}", SDL_GetError());
    return;
  }
  SDL_FillRect(surface_.get(), nullptr, 0);
  AtlasPainter a(*this);
  const Color white = Color::White();
  auto vgrad = [](float top, float bottom, float h) {
    return [=](Vector2 p) {
      float t = Clamp01(p.y / h + 0.5f);
      float v = Lerp(top, bottom, t);
      return Color{v, v, v, 1};
    };
  };

  a.Begin("white", 8, 8, {3, 3, 3, 3});
  a.Fill([](Vector2 p) { return RoundBox(p, {4, 4}, 0) - 1.0f; }, white);

  a.Begin("button", 96, 56, {20, 20, 20, 20});
  a.Fill([](Vector2 p) { return RoundBox(p, {47, 27}, 16); }, Color{0.55f, 0.55f, 0.6f});
  a.Layer([](Vector2 p) { return RoundBox(p - Vector2{0, -1.5f}, {44, 23.5f}, 13.5f); }, vgrad(1.0f, 0.78f, 50));

  a.Begin("panel", 96, 96, {28, 28, 28, 28});
  a.Fill([](Vector2 p) { return RoundBox(p, {47, 47}, 24); }, Color{1, 1, 1, 1});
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

  a.Begin("bar", 32, 24, {12, 11, 12, 11});
  a.Fill([](Vector2 p) { return RoundBox(p, {15, 11}, 11); }, white);

  a.Begin("checkbox", 48, 48, {14, 14, 14, 14});
  a.Fill([](Vector2 p) { return RoundBox(p, {22, 22}, 9); }, Color{0.55f, 0.55f, 0.6f});
  a.Fill([](Vector2 p) { return RoundBox(p, {19, 19}, 7); }, white);

  a.Begin("checkmark", 48, 48);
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
  a.Fill([](Vector2 p) { return Star5(p - Vector2{0, 2}, 30, 0.5f) - 1.0f; }, Color{0.15f, 0.35f, 0.75f});
  a.Fill([](Vector2 p) { return Star5(p - Vector2{0, 2}, 26, 0.5f); }, Color{0.45f, 0.8f, 1.0f});

  a.Begin("bubble", 32, 32);
  a.Fill([](Vector2 p) { return std::fabs(Circle(p, 13)) - 1.5f; }, Color{1, 1, 1, 0.9f});
  a.Fill([](Vector2 p) { return Circle(p - Vector2{-5, -5}, 3); }, Color{1, 1, 1, 0.8f});

  // A padlock: the shackle's arc and legs over a rounded body with a keyhole.
  a.Begin("lock", 48, 48);
  a.Fill(
      [](Vector2 p) {
        float arc = std::max(std::fabs(Circle(p - Vector2{0, -5}, 9)) - 3.0f, p.y + 5);
        float legs = std::min(Segment(p, {-9, -5}, {-9, 2}, 3), Segment(p, {9, -5}, {9, 2}, 3));
        return std::min({arc, legs, RoundBox(p - Vector2{0, 9}, {15, 11}, 4)});
      },
      white);
  a.Fill([](Vector2 p) { return std::min(Circle(p - Vector2{0, 7}, 3.5f), Segment(p, {0, 8}, {0, 14}, 1.8f)); },
         Color{0.2f, 0.22f, 0.28f});

  for (int i = 0; i < 30; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "fish_%02d", i + 1);
    a.Begin(name, 96, 96);
    PaintFish(a, i, HueFish(i));
  }

  // The large round pieces (emblems, the revive button and its ring) at the size they are shown:
  // the software renderer samples the nearest texel, so an enlarged small circle turns blocky.
  a.Begin("circle_large", 192, 192);
  a.Fill([](Vector2 p) { return Circle(p, 94); }, white);
  a.Begin("ring_large", 288, 288);
  a.Fill([](Vector2 p) { return std::fabs(Circle(p, 121.5f)) - 18.0f; }, white);

  // Opaque to its edge and wide, for filled bars: a short fill is drawn from the sprite's first
  // texels, which in "white" are its soft rim, and the software renderer drops a triangle whose
  // texture span is under one texel (a bar at 2 % of "white" showed nothing).
  a.Begin("solid", 64, 8);
  a.Fill([](Vector2 p) { return RoundBox(p, {32, 4}, 0) - 4.0f; }, white);

  for (int i = 0; i < 30; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "icon_%02d", i + 1);
    a.Begin(name, 96, 96);
    PaintFish(a, i, ModelFish(i));
  }
}

UIAtlas::~UIAtlas() = default;

UIAtlas& UIAtlas::Default() {
  static UIAtlas atlas;
  return atlas;
}

const UISpriteData* UIAtlas::Find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> UIAtlas::Names() const {
  std::vector<std::string> out;
  for (auto& [name, s] : sprites_) out.push_back(name);
  return out;
}

UVRect UIAtlas::UV(const UISpriteData& s) const {
  float w = static_cast<float>(kAtlasSize);
  return {static_cast<float>(s.rect.x) / w, static_cast<float>(s.rect.y) / w, static_cast<float>(s.rect.x + s.rect.w) / w,
          static_cast<float>(s.rect.y + s.rect.h) / w};
}

SDL_Texture* UIAtlas::Texture(const UIDrawTarget& target) {
  if (!surface_ || !target.renderer) return nullptr;
  bool alive = !lifetime_.expired();
  if (texture_ && alive && renderer_ == target.renderer) return texture_;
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
  return texture_;
}

const SoftwareRaster::Image& UIAtlas::Image() {
  if (image_.texels || !surface_) return image_;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    Log::Error("widgets: cannot convert the atlas: {}", SDL_GetError());
    return image_;
  }
  premultiplied_.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x)
      premultiplied_[static_cast<size_t>(y * argb->w + x)] = SoftwareRaster::Premultiply(row[x]);
  }
  image_ = {premultiplied_.data(), argb->w, argb->h, argb->w};
  SDL_FreeSurface(argb);
  return image_;
}

}  // namespace engine
