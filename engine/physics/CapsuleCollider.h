#pragma once
// CapsuleCollider: a trigger capsule along one local axis (Direction: 0 x, 1 y, 2 z); Height is
// the whole length including both caps. Its height scales with that axis of the object's scale,
// its radius with the larger of the other two.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  float Height() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  int Direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis < 0 || axis > 2 ? 1 : axis; }
  WorldShape ShapeAt(const WorldPose& pose) const override;
  float LocalBound() const override { return std::max(std::fabs(height_) * 0.5f, std::fabs(radius_)); }

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
