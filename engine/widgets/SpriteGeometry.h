#pragma once
// SpriteGeometry: the triangles of a sprite in interface units: simple (one quad), sliced
// (nine-patch: corners keep their size, edges and centre stretch) and filled (horizontal,
// vertical or radial 360 from the top, clockwise, by a fill amount). UISprite draws with it;
// tests check the shapes.
#include <vector>

#include "engine/core/Math.h"
#include "engine/widgets/UIDraw.h"

namespace engine {

enum class UIFillDirection { Horizontal, Vertical, Radial360 };

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<int> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Sum of the triangles' areas (interface units²).
  float Area() const;
};

// Texture coordinates of a sprite: u0, v0 top-left, u1, v1 bottom-right.
struct UVRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Insets of a sliced sprite, in the order left, bottom, right, top.
struct UIBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
};

class SpriteGeometry {
 public:
  static void Simple(UIMesh& out, const Rect& rect, const UVRect& uv);
  // `border`: insets in interface units; `uvBorder`: the same insets as texture fractions.
  static void Sliced(UIMesh& out, const Rect& rect, const UVRect& uv, UIBorder border, UIBorder uvBorder);
  // amount 0..1 (clamped). Horizontal fills from the left (invert: from the right), vertical from
  // the bottom (invert: from the top), radial clockwise from the top (invert: anticlockwise).
  static void Filled(UIMesh& out, const Rect& rect, const UVRect& uv, UIFillDirection direction, float amount,
                     bool invert = false);
  // The texture coordinate of a point of `rect`.
  static Vector2 UVAt(const Rect& rect, const UVRect& uv, Vector2 p);
};

}  // namespace engine
