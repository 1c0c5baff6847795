#pragma once
// SceneLighting: one engine's lighting and fog: one directional light, the ambient colour,
// linear distance fog (colour, start, end) and a tint that materials may follow. Held by the engine's RenderRegistry; the render
// pipeline reads it every frame, game code through RenderSettings.
#include "engine/core/Math.h"

namespace engine {

struct SceneLighting {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStart = 0, fogEnd = 300;
  Color ambient{0.4f, 0.4f, 0.4f, 1};
  Vector3 lightDirection = Vector3{0.3f, -1.0f, 0.5f}.Normalized();  // towards the lit surfaces
  Color lightColor{0.7f, 0.7f, 0.7f, 1};
  // The colour the materials that follow the scene's tint are blended towards, and by how much
  // (alpha): a light or dark shade for the surfaces that must stand out from the water.
  Color tint{1, 1, 1, 0};

  // How much of a surface's own colour is left at a view depth: 1 up to the fog start, 0 from
  // the fog end on, linear between (1 everywhere while fog is off).
  float FogFactor(float depth) const {
    if (!fog) return 1.0f;
    float range = fogEnd - fogStart;
    if (range <= 1e-6f) return depth < fogStart ? 1.0f : 0.0f;
    return Clamp01((fogEnd - depth) / range);
  }
  // The colour seen through the fog at that depth (alpha kept).
  Color ApplyFog(Color c, float depth) const {
    Color out = Color::Lerp(fogColor, c, FogFactor(depth));
    out.a = c.a;
    return out;
  }
};

}  // namespace engine
