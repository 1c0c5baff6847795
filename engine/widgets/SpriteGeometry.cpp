/*
 * Appends textured triangles for a rectangle to the caller's mesh: whole, cut into up to nine
 * parts by borders, or partly filled. Quad makes the rectangular pieces, while a radial fill
 * builds its own fan of triangles. Both offset their indices by the vertices already present, so
 * several shapes can share one mesh. Positions have y going up and texture v going down, so a
 * bottom edge takes v1 and a top edge v0.
 */
#include "engine/widgets/SpriteGeometry.h"

#include <cmath>

namespace engine {

float UIMesh::Area() const {
  float sum = 0;
  // The bound skips an incomplete triple at the end.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vector2 a = vertices[static_cast<size_t>(indices[i])].pos, b = vertices[static_cast<size_t>(indices[i + 1])].pos,
            c = vertices[static_cast<size_t>(indices[i + 2])].pos;
    // Half the absolute cross product of two sides, so the winding does not matter; triangles that
    // overlap are each counted in full.
    sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return sum;
}

Vector2 SpriteGeometry::UVAt(const Rect& r, const UVRect& uv, Vector2 p) {
  // A rectangle without width would divide by zero; the fraction 0 then picks u0.
  float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
  float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
  return {uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 + (uv.v0 - uv.v1) * fy};  // v runs down, y up
}

namespace {
void Quad(UIMesh& out, Vector2 p0, Vector2 p1, Vector2 t0, Vector2 t1) {
  // Taken before the new vertices are added, so it is the index of the first of them.
  int b = static_cast<int>(out.vertices.size());
  // p0 bottom-left, p1 top-right; t0 / t1 their texture coordinates.
  out.vertices.push_back({{p0.x, p0.y}, {t0.x, t0.y}});
  out.vertices.push_back({{p1.x, p0.y}, {t1.x, t0.y}});
  out.vertices.push_back({{p1.x, p1.y}, {t1.x, t1.y}});
  out.vertices.push_back({{p0.x, p1.y}, {t0.x, t1.y}});
  // Two triangles share the diagonal from p0 to p1.
  for (int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(b + i);
}
}  // namespace

void SpriteGeometry::Simple(UIMesh& out, const Rect& r, const UVRect& uv) {
  Quad(out, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.u0, uv.v1}, {uv.u1, uv.v0});
}

void SpriteGeometry::Sliced(UIMesh& out, const Rect& r, const UVRect& uv, UIBorder b, UIBorder tb) {
  // Borders wider than the rectangle shrink in proportion.
  float bw = b.left + b.right, bh = b.bottom + b.top;
  // With borders 30 and 10 in a width of 20, k is 0.5 and they become 15 and 5, leaving no middle
  // column. The texture borders keep their size, so the corner art is squeezed, not cut.
  if (bw > r.width && bw > 0) {
    float k = r.width / bw;
    b.left *= k;
    b.right *= k;
  }
  if (bh > r.height && bh > 0) {
    float k = r.height / bh;
    b.bottom *= k;
    b.top *= k;
  }
  const float xs[4] = {r.x, r.x + b.left, r.x + r.width - b.right, r.x + r.width};
  const float ys[4] = {r.y, r.y + b.bottom, r.y + r.height - b.top, r.y + r.height};
  // The texture borders are added to u and v directly, so they are in texture coordinates, not in
  // the units of r.
  const float us[4] = {uv.u0, uv.u0 + tb.left, uv.u1 - tb.right, uv.u1};
  const float vs[4] = {uv.v1, uv.v1 - tb.bottom, uv.v0 + tb.top, uv.v0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Leaves out columns and rows without extent, such as the middle one when the borders meet.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Quad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
    }
}

void SpriteGeometry::Filled(UIMesh& out, const Rect& r, const UVRect& uv, UIFillDirection dir, float amount,
                            bool invert) {
  amount = Clamp01(amount);
  if (amount <= 0) return;
  if (dir == UIFillDirection::Horizontal || dir == UIFillDirection::Vertical) {
    Rect f = r;
    if (dir == UIFillDirection::Horizontal) {
      f.width = r.width * amount;
      // Inverting keeps the far edge fixed: width 100 at amount 0.25 gives a strip 25 wide that
      // starts 75 from the left.
      if (invert) f.x = r.x + r.width - f.width;
    } else {
      f.height = r.height * amount;
      if (invert) f.y = r.y + r.height - f.height;
    }
    // Mapped against the full rectangle, so the fill uncovers part of the image instead of
    // squeezing all of it into the strip.
    Vector2 a = UVAt(r, uv, {f.x, f.y}), c = UVAt(r, uv, {f.x + f.width, f.y + f.height});
    Quad(out, {f.x, f.y}, {f.x + f.width, f.y + f.height}, a, c);
    return;
  }
  // Radial: a fan around the centre through the rectangle's edge, from straight up.
  const Vector2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  const float side = invert ? -1.0f : 1.0f;
  auto edgePoint = [&](float angle) {  // clockwise from up
    // The angle starts at up, so sine gives x and cosine y; a negative side mirrors the sweep to
    // run anticlockwise.
    float dx = std::sin(angle) * side, dy = std::cos(angle);
    float t = 1e30f;
    // The ray ends at whichever edge it meets first, hence the smaller scale. A component near
    // zero runs along that pair of edges and is skipped to avoid dividing by it.
    if (std::fabs(dx) > 1e-7f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-7f) t = std::min(t, hh / std::fabs(dy));
    return Vector2{c.x + dx * t, c.y + dy * t};
  };
  // The arguments are in x, y order because the angle is measured from up; a square gives a
  // quarter of pi.
  const float corner = std::atan2(hw, hh);  // angle of the top-right corner
  const float stops[4] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner};
  const float end = amount * 2 * kPi;
  int base = static_cast<int>(out.vertices.size());
  out.vertices.push_back({c, UVAt(r, uv, c)});
  auto add = [&](Vector2 p) { out.vertices.push_back({p, UVAt(r, uv, p)}); };
  add({c.x, c.y + hh});
  for (float s : stops) {
    // The stops rise in order, so the first one at or beyond the end stops the walk. At amount 0.5
    // the end is pi, and just the two corners on the starting side are added.
    if (s >= end) break;
    // Corners exactly, so the edge stays straight.
    Vector2 p{c.x + (s < kPi ? hw : -hw) * side, c.y + ((s < kPi * 0.5f || s > kPi * 1.5f) ? hh : -hh)};
    add(p);
  }
  // The last edge point closes the sweep; at amount 1 it falls back on the top centre where the
  // fan began.
  add(edgePoint(end));
  int count = static_cast<int>(out.vertices.size()) - base;
  // Index 0 is the centre, so each neighbouring pair of outer points makes one triangle with it.
  for (int i = 1; i + 1 < count; ++i) {
    out.indices.push_back(base);
    out.indices.push_back(base + i);
    out.indices.push_back(base + i + 1);
  }
}

}  // namespace engine
