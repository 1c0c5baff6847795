#pragma once
// BoxCollider: a trigger box of a given size, turned and scaled with its object.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
  Vector3 Size() const { return size_; }
  void SetSize(Vector3 size) { size_ = size; }
  WorldShape ComputeWorldShape() const override;

 private:
  Vector3 size_{1, 1, 1};
};

}  // namespace engine
