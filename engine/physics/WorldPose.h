#pragma once
// WorldPose: where a transform sits in the world (its full affine placement for points, its
// world rotation and its lossy scale), composed from the parent's pose. The physics step
// composes poses down from a shared parent once instead of walking the hierarchy per query.
#include "engine/core/Math.h"

namespace engine {

class Transform;

struct WorldPose {
  Vector3 position{};
  Vector3 column[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // rotation and scale, parents' shear included
  Quaternion rotation{};
  Vector3 scale{1, 1, 1};  // lossy scale: the product of the local scales

  Vector3 Point(Vector3 local) const {
    return position + column[0] * local.x + column[1] * local.y + column[2] * local.z;
  }
  // The columns of a rotation's matrix (its turned x, y and z axes).
  static void Axes(Quaternion q, Vector3 out[3]) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    out[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    out[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
  }
  // The pose of a transform whose parent has this pose.
  WorldPose Child(const Transform& t) const;
  // The pose of a child placed at these local values (a transform's, or ones it will have).
  WorldPose Child(Vector3 localPosition, Quaternion localRotation, Vector3 localScale) const;
  // The pose of a transform, walking up to the root.
  static WorldPose Of(const Transform& t);
};

}  // namespace engine
