#pragma once
// Rigidbody: marks the body that the colliders on its object and below belong to. Only pairs in
// which at least one collider has a body are tested; colliders of one body never meet.
#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

class Rigidbody : public Component {
  ENGINE_COMPONENT(Rigidbody)
  Rigidbody() = default;
  Rigidbody(const Rigidbody& o) : Component(o) {}
  ~Rigidbody() override;
  void OnAttach() override;

 private:
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
