#pragma once
// UIAtlasCanvas: draws one sprite of the interface atlas (UIAtlas::Paint) as layers of signed
// distance shapes, each filled with a colour or a shade; the shapes (UIShape) are in pixels with
// the origin at the sprite's centre and y down. The atlas paints its own pieces with it, and the
// game its pictures (the fish).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "engine/core/Math.h"

namespace engine {

namespace UIShape {
// Signed distances in pixels (negative inside).
inline float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float RoundBox(Vector2 p, Vector2 half, float r) {
  Vector2 q{std::fabs(p.x) - half.x + r, std::fabs(p.y) - half.y + r};
  Vector2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Length(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float Circle(Vector2 p, float r) { return Length(p) - r; }
inline float Segment(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
  Vector2 pa = p - a, ba = b - a;
  float h = Clamp01(Vector2::Dot(pa, ba) / Vector2::Dot(ba, ba));
  return Length(pa - ba * h) - halfWidth;
}
inline float Ellipse(Vector2 p, Vector2 r) { return (Length({p.x / r.x, p.y / r.y}) - 1.0f) * std::min(r.x, r.y); }
// A convex polygon (either winding): the largest signed distance to its edges' lines.
float Convex(Vector2 p, std::initializer_list<Vector2> points);
// A five-pointed star of outer radius r; rf: the inner radius as a share of r.
float Star5(Vector2 p, float r, float rf);
}  // namespace UIShape

class UIAtlasCanvas {
 public:
  using Sdf = std::function<float(Vector2)>;
  using Shade = std::function<Color(Vector2)>;

  // Draws into `rect` of `surface` (RGBA32).
  UIAtlasCanvas(SDL_Surface& surface, SDL_Rect rect) : surface_(&surface), rect_(rect) {}
  int Width() const { return rect_.w; }
  int Height() const { return rect_.h; }

  // Blends `shade` over the sprite where `sdf` is inside (edges anti-aliased over one pixel;
  // p: a pixel's centre).
  void Layer(const Sdf& sdf, const Shade& shade);
  void Fill(const Sdf& sdf, Color c) {
    Layer(sdf, [c](Vector2) { return c; });
  }

 private:
  SDL_Surface* surface_;
  SDL_Rect rect_;
};

}  // namespace engine
