/*
 * Builds the world capsule for a given pose as a core segment plus a radius.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

WorldShape CapsuleCollider::ShapeAt(const WorldPose& pose) const {
  Vector3 s = Abs(pose.scale);
  const int d = direction_;
  // Wrapping modulo 3 picks the two axes across the capsule: direction 1 reads z and x.
  float radius = std::fabs(radius_) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  // Half the length minus one cap leaves half the core: height 2 and radius 0.5 at scale 1 give
  // 0.5.
  float halfCore = std::max(0.0f, std::fabs(height_) * s[d] * 0.5f - radius);
  Vector3 axes[3];
  WorldPose::Axes(pose.rotation, axes);
  const Vector3 axis = axes[d];
  Vector3 c = pose.Point(Center());
  return MakeCapsule(c - axis * halfCore, c + axis * halfCore, radius);
}

ENGINE_REGISTER_COMPONENT(CapsuleCollider, t) {
  t.Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter);
  t.Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius);
  t.Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
  t.Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
}

}  // namespace engine
