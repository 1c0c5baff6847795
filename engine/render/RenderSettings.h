#pragma once
// RenderSettings: the scene's lighting and fog: one directional light, the ambient colour, and
// linear distance fog (colour, start, end). The game changes the fog colour during a run; the
// render pipeline reads these every frame.
#include "engine/core/Math.h"

namespace engine {

class RenderSettings {
 public:
  static bool Fog() { return s_.fog; }
  static void SetFog(bool on) { s_.fog = on; }
  static Color FogColor() { return s_.fogColor; }
  static void SetFogColor(Color c) { s_.fogColor = c; }
  static float FogStartDistance() { return s_.fogStart; }
  static void SetFogStartDistance(float d) { s_.fogStart = d; }
  static float FogEndDistance() { return s_.fogEnd; }
  static void SetFogEndDistance(float d) { s_.fogEnd = d; }

  static Color AmbientLight() { return s_.ambient; }
  static void SetAmbientLight(Color c) { s_.ambient = c; }
  // The direction the light travels (towards the lit surfaces), normalised when set.
  static Vector3 LightDirection() { return s_.lightDirection; }
  static void SetLightDirection(Vector3 d) { s_.lightDirection = d.Normalized(); }
  static Color LightColor() { return s_.lightColor; }
  static void SetLightColor(Color c) { s_.lightColor = c; }

  // How much of a surface's own colour is left at a view depth: 1 up to the fog start, 0 from
  // the fog end on, linear between (1 everywhere while fog is off).
  static float FogFactor(float depth);
  // The colour seen through the fog at that depth (alpha kept).
  static Color ApplyFog(Color c, float depth);

  static void Reset();

 private:
  struct State {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 0, fogEnd = 300;
    Color ambient{0.4f, 0.4f, 0.4f, 1};
    Vector3 lightDirection = Vector3{0.3f, -1.0f, 0.5f}.Normalized();
    Color lightColor{0.7f, 0.7f, 0.7f, 1};
  };
  static State s_;
};

}  // namespace engine
