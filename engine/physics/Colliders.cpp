// World shapes of the three trigger volumes, from their object's transform now, and their
// template fields.
#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// Composes the whole pose on each call; the physics step calls ShapeAt directly with a pose it
// already has.
WorldShape Collider::ComputeWorldShape() const { return ShapeAt(WorldPose::Of(GetTransform())); }

WorldShape SphereCollider::ShapeAt(const WorldPose& pose) const {
  Vector3 s = Abs(pose.scale);
  // The result stays a true sphere, so the largest scale wins: radius 0.5 at scale (1, 2, 3) gives
  // 1.5.
  return MakeSphere(pose.Point(Center()), std::fabs(radius_) * std::max({s.x, s.y, s.z}));
}

WorldShape BoxCollider::ShapeAt(const WorldPose& pose) const {
  // Size and scale multiply axis by axis in the box's own frame, which is why the rotation is
  // handed over separately.
  return MakeBox(pose.Point(Center()), pose.rotation, Abs(Vector3::Scale(size_, pose.scale)) * 0.5f);
}

WorldShape CapsuleCollider::ShapeAt(const WorldPose& pose) const {
  Vector3 s = Abs(pose.scale);
  const int d = direction_;
  // The indexing relies on SetDirection keeping direction_ within 0 to 2.
  float radius = std::fabs(radius_) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  // Scale (4, 1, 1) with direction 1, height 2 and radius 0.5 gives 1 - 2, clamped to 0: a sphere
  // of radius 2, longer than the scaled height.
  float halfCore = std::max(0.0f, std::fabs(height_) * s[d] * 0.5f - radius);
  Vector3 axes[3];
  WorldPose::Axes(pose.rotation, axes);
  const Vector3 axis = axes[d];
  Vector3 c = pose.Point(Center());
  return MakeCapsule(c - axis * halfCore, c + axis * halfCore, radius);
}

ENGINE_REGISTER_COMPONENT(SphereCollider, t) {
  t.Property("center", &SphereCollider::Center, &SphereCollider::SetCenter);
  t.Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

ENGINE_REGISTER_COMPONENT(BoxCollider, t) {
  t.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter);
  t.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

// Direction is bound to its setter, which turns an out-of-range axis into 1.
ENGINE_REGISTER_COMPONENT(CapsuleCollider, t) {
  t.Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter);
  t.Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius);
  t.Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
  t.Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
}

}  // namespace engine
