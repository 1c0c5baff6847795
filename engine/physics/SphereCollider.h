#pragma once
// SphereCollider: a trigger sphere; its radius scales with the largest axis of the object's scale.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  WorldShape ShapeAt(const WorldPose& pose) const override;
  float LocalBound() const override { return std::fabs(radius_); }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
