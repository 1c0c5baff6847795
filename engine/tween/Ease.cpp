#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;             // overshoot of the back curves (about 10 %)
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half
constexpr float kElasticPeriod = 0.3f;        // in units of the tween's duration

float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InSine(float t) { return 1.0f - std::cos(t * kPi * 0.5f); }
float InBack(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }
float InElastic(float t) {
  if (t <= 0.0f || t >= 1.0f) return t;
  const float s = kElasticPeriod / 4.0f;
  return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - s) * 2.0f * kPi / kElasticPeriod);
}

// The out curve of an in curve is its mirror; the in-out curve runs the in curve over the first
// half and the out curve over the second.
template <float (*In)(float)>
float Out(float t) {
  return 1.0f - In(1.0f - t);
}
template <float (*In)(float)>
float InOut(float t) {
  return t < 0.5f ? In(2.0f * t) * 0.5f : 1.0f - In(2.0f - 2.0f * t) * 0.5f;
}

float InOutBack(float t) {
  // The in-out back curve keeps the overshoot of a single half rather than doubling it.
  const float s = kBackInOut;
  if (t < 0.5f) {
    float u = 2.0f * t;
    return 0.5f * u * u * ((s + 1.0f) * u - s);
  }
  float u = 2.0f * t - 2.0f;
  return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return Out<InQuad>(t);
    case Ease::InOutQuad: return InOut<InQuad>(t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return Out<InCubic>(t);
    case Ease::InOutCubic: return InOut<InCubic>(t);
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return Out<InSine>(t);
    case Ease::InOutSine: return InOut<InSine>(t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return Out<InBack>(t);
    case Ease::InOutBack: return InOutBack(t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return Out<InElastic>(t);
    case Ease::InOutElastic: return InOut<InElastic>(t);
  }
  return t;
}

}  // namespace engine
