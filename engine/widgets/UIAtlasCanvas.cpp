/*
 * Measures distances to shapes and paints them into a rectangle of a surface. Layer takes a
 * shape's distance at a pixel's centre, turns it into coverage, and asks the shade for a colour
 * where some remains. Layers blend over what is there, so call order decides what ends up on top.
 */
#include "engine/widgets/UIAtlasCanvas.h"

namespace engine {

namespace UIShape {

float Convex(Vector2 p, std::initializer_list<Vector2> pts) {
  const Vector2* v = pts.begin();
  size_t n = pts.size();
  Vector2 centre{};
  for (size_t i = 0; i < n; ++i) centre += v[i];
  centre = centre / static_cast<float>(n);
  float d = -1e9f;
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = v[i], e = v[(i + 1) % n] - a;
    Vector2 nrm = Vector2{e.y, -e.x} / Length(e);
    float side = Vector2::Dot(centre - a, nrm) > 0 ? -1.0f : 1.0f;  // outward normal
    d = std::max(d, side * Vector2::Dot(p - a, nrm));
  }
  return d;
}
float Star5(Vector2 p, float r, float rf) {
  p.y = -p.y;  // y up for the folding below
  const Vector2 k1{0.809016994f, -0.587785252f}, k2{-k1.x, k1.y};
  p.x = std::fabs(p.x);
  // Mirrors p when it lies on the positive side of k1, then of k2, so the star's points fold onto
  // one and a single edge is left to measure.
  p = p - k1 * (2.0f * std::max(Vector2::Dot(k1, p), 0.0f));
  p = p - k2 * (2.0f * std::max(Vector2::Dot(k2, p), 0.0f));
  p.x = std::fabs(p.x);
  p.y -= r;
  Vector2 ba = Vector2{-k1.y, k1.x} * rf - Vector2{0, 1};
  float h = std::clamp(Vector2::Dot(p, ba) / Vector2::Dot(ba, ba), 0.0f, r);
  float s = p.y * ba.x - p.x * ba.y;
  return Length(p - ba * h) * (s > 0 ? 1.0f : -1.0f);
}

}  // namespace UIShape

void UIAtlasCanvas::Layer(const Sdf& sdf, const Shade& shade) {
  auto* px = static_cast<Uint8*>(surface_->pixels);
  for (int y = 0; y < rect_.h; ++y)
    for (int x = 0; x < rect_.w; ++x) {
      Vector2 p{static_cast<float>(x) + 0.5f - rect_.w * 0.5f, static_cast<float>(y) + 0.5f - rect_.h * 0.5f};
      // An edge through the pixel's centre (distance 0) covers half of it; from 0.5 outside,
      // nothing.
      float cover = Clamp01(0.5f - sdf(p));
      if (cover <= 0) continue;
      Color c = shade(p);
      float a = c.a * cover;
      Uint8* d = px + (rect_.y + y) * surface_->pitch + (rect_.x + x) * 4;
      float da = d[3] / 255.0f;
      // Colours are stored without pre-multiplied alpha, hence the division in mix: 0.5 over 0.5
      // gives 0.75, the new colour weighing two thirds.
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

}  // namespace engine
