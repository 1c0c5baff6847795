/*
 * Composes a child's placement from its parent's pose; Of recurses up to the root, then applies
 * Child at each level on the way back down.
 */
#include "engine/physics/WorldPose.h"

#include "engine/core/Transform.h"

namespace engine {

WorldPose WorldPose::Child(const Transform& t) const {
  return Child(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
}

WorldPose WorldPose::Child(Vector3 localPosition, Quaternion r, Vector3 s) const {
  WorldPose p;
  p.position = Point(localPosition);
  if (r == Quaternion{} && s == Vector3::One()) {  // most pieces: only placed, not turned or scaled
    p.column[0] = column[0];
    p.column[1] = column[1];
    p.column[2] = column[2];
    p.rotation = rotation;
    p.scale = scale;
    return p;
  }
  Vector3 local[3];
  Axes(r, local);
  for (int i = 0; i < 3; ++i) {
    const Vector3 c = local[i] * s[i];
    // The parent's columns carry the scaled local axis into the world, which preserves shear; the
    // separate rotation and scale could not express it.
    p.column[i] = column[0] * c.x + column[1] * c.y + column[2] * c.z;
  }
  p.rotation = rotation * r;
  p.scale = Vector3::Scale(scale, s);
  return p;
}

WorldPose WorldPose::Of(const Transform& t) {
  return t.Parent() ? Of(*t.Parent()).Child(t) : WorldPose{}.Child(t);
}

}  // namespace engine
