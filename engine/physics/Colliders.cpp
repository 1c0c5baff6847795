// World shapes of the three trigger volumes, from their object's transform now.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

WorldShape SphereCollider::ComputeWorldShape() const {
  const Transform& t = GetTransform();
  Vector3 s = Abs(t.LossyScale());
  return MakeSphere(t.TransformPoint(Center()), std::fabs(radius_) * std::max({s.x, s.y, s.z}));
}

WorldShape BoxCollider::ComputeWorldShape() const {
  const Transform& t = GetTransform();
  return MakeBox(t.TransformPoint(Center()), t.Rotation(), Abs(Vector3::Scale(size_, t.LossyScale())) * 0.5f);
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
  const Transform& t = GetTransform();
  Vector3 s = Abs(t.LossyScale());
  const int d = direction_;
  float radius = std::fabs(radius_) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  float halfCore = std::max(0.0f, std::fabs(height_) * s[d] * 0.5f - radius);
  Vector3 axis{};
  axis[d] = 1.0f;
  axis = t.Rotation() * axis;
  Vector3 c = t.TransformPoint(Center());
  return MakeCapsule(c - axis * halfCore, c + axis * halfCore, radius);
}

}  // namespace engine
