#pragma once
// BoxCollider: a trigger box of a given size, turned and scaled with its object.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size) { size_ = size; }
  WorldShape ShapeAt(const WorldPose& pose) const override;
  float LocalBound() const override { return (size_ * 0.5f).Length(); }

 private:
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
