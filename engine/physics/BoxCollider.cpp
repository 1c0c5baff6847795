/*
 * Builds the oriented world box for a given pose from the local centre and size.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"

namespace engine {

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

WorldShape BoxCollider::ShapeAt(const WorldPose& pose) const {
  // Abs keeps the half extents non-negative under a mirrored scale: size 2 at scale -3 gives 3.
  return MakeBox(pose.Point(Center()), pose.rotation, Abs(Vector3::Scale(size_, pose.scale)) * 0.5f);
}

ENGINE_REGISTER_COMPONENT(BoxCollider, t) {
  t.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter);
  t.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

}  // namespace engine
