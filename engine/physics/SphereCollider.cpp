/*
 * Places the collider's local sphere in the world under a given pose and registers its center and
 * radius as named properties.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

WorldShape SphereCollider::ShapeAt(const WorldPose& pose) const {
  Vector3 s = Abs(pose.scale);
  // Absolute values keep mirrored scales usable: radius 0.5 under scale (-3, 1, 2) becomes 1.5.
  return MakeSphere(pose.Point(Center()), std::fabs(radius_) * std::max({s.x, s.y, s.z}));
}

ENGINE_REGISTER_COMPONENT(SphereCollider, t) {
  t.Property("center", &SphereCollider::Center, &SphereCollider::SetCenter);
  t.Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

}  // namespace engine
