#include "engine/render/RenderSettings.h"

namespace engine {

RenderSettings::State RenderSettings::s_{};

void RenderSettings::Reset() { s_ = State{}; }

float RenderSettings::FogFactor(float depth) {
  if (!s_.fog) return 1.0f;
  float range = s_.fogEnd - s_.fogStart;
  if (range <= 1e-6f) return depth < s_.fogStart ? 1.0f : 0.0f;
  return Clamp01((s_.fogEnd - depth) / range);
}

Color RenderSettings::ApplyFog(Color c, float depth) {
  float f = FogFactor(depth);
  Color out = Color::Lerp(s_.fogColor, c, f);
  out.a = c.a;
  return out;
}

}  // namespace engine
