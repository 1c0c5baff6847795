#pragma once
// RenderSettings: the lighting and fog of the current engine's scene (Engine::Current, its
// RenderRegistry's SceneLighting), for game code that changes them anywhere (the fog colour
// cycles during a run). Without an engine the getters give the defaults and setters do nothing.
#include "engine/core/Math.h"
#include "engine/render/SceneLighting.h"

namespace engine {

class RenderSettings {
 public:
  static bool Fog() { return Get().fog; }
  static void SetFog(bool on) { Set([&](SceneLighting& l) { l.fog = on; }); }
  static Color FogColor() { return Get().fogColor; }
  static void SetFogColor(Color c) { Set([&](SceneLighting& l) { l.fogColor = c; }); }
  static float FogStartDistance() { return Get().fogStart; }
  static void SetFogStartDistance(float d) { Set([&](SceneLighting& l) { l.fogStart = d; }); }
  static float FogEndDistance() { return Get().fogEnd; }
  static void SetFogEndDistance(float d) { Set([&](SceneLighting& l) { l.fogEnd = d; }); }

  static Color AmbientLight() { return Get().ambient; }
  static void SetAmbientLight(Color c) { Set([&](SceneLighting& l) { l.ambient = c; }); }
  // The direction the light travels (towards the lit surfaces), normalised when set.
  static Vector3 LightDirection() { return Get().lightDirection; }
  static void SetLightDirection(Vector3 d) { Set([&](SceneLighting& l) { l.lightDirection = d.Normalized(); }); }
  static Color LightColor() { return Get().lightColor; }
  static void SetLightColor(Color c) { Set([&](SceneLighting& l) { l.lightColor = c; }); }
  // The tint materials with a sceneTint share are blended towards (alpha: how far).
  static Color Tint() { return Get().tint; }
  static void SetTint(Color c) { Set([&](SceneLighting& l) { l.tint = c; }); }

  static float FogFactor(float depth) { return Get().FogFactor(depth); }
  static Color ApplyFog(Color c, float depth) { return Get().ApplyFog(c, depth); }

 private:
  static const SceneLighting& Get();
  template <typename Fn>
  static void Set(Fn&& fn) {
    if (SceneLighting* l = Current()) fn(*l);
  }
  static SceneLighting* Current();
};

}  // namespace engine
