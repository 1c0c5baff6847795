/*
 * Drags and frames meet in moved_: Translate adds each displacement to it, and Update turns the
 * sum into a speed, eases the tilt towards that and empties it.
 */
#include "app/DemoSteer.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/input/ManualTranslate2DFields.h"

namespace reef::app {

using engine::Vector3;

void DemoSteer::Translate(engine::Vector2 delta) {
  engine::Transform& t = GetTransform();
  const Vector3 before = t.LocalPosition();
  ManualTranslate2D::Translate(delta);
  Vector3 p = t.LocalPosition();
  // The min and max accept a pair of bounds in either order; std::clamp is undefined when low
  // exceeds high.
  for (int i = 0; i < 3; ++i) p[i] = std::clamp(p[i], std::min(boundsMin[i], boundsMax[i]), std::max(boundsMin[i], boundsMax[i]));
  t.SetLocalPosition(p);
  // Measured after the clamp, so pushing against a bound adds no tilt.
  moved_ += p - before;
}

void DemoSteer::Update() {
  const float dt = engine::Time::DeltaTime();
  if (dt <= 0) return;  // paused: the tilt holds
  // With the defaults, rising at 2 units/s asks for 16 degrees; 5 units/s asks for 40 and gets 35.
  const float target = std::clamp(moved_.y / dt * tiltPerSpeed, -maxTilt, maxTilt);
  moved_ = {};
  // The exponential keeps the easing independent of frame rate: at tiltEase 8 and dt 0.05 about a
  // third of the gap closes.
  tilt_ += (target - tilt_) * (1.0f - std::exp(-std::max(0.0f, tiltEase) * dt));
  GetTransform().SetLocalEulerAngles({0, 0, tilt_});
}

ENGINE_REGISTER_COMPONENT(DemoSteer, t) {
  engine::DescribeManualTranslate2D(t);
  t.Field("boundsMin", &DemoSteer::boundsMin);
  t.Field("boundsMax", &DemoSteer::boundsMax);
  t.Field("tiltPerSpeed", &DemoSteer::tiltPerSpeed);
  t.Field("maxTilt", &DemoSteer::maxTilt);
  t.Field("tiltEase", &DemoSteer::tiltEase);
}

}  // namespace reef::app
