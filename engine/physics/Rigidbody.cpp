/*
 * Tells the physics world when a body is attached or deleted, so that colliders look up their
 * cached body again.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
  if (world_) world_->BodiesChanged();
}

void Rigidbody::OnAttach() {
  world_ = &GetEngine().Physics();
  world_->BodiesChanged();
}

ENGINE_REGISTER_COMPONENT(Rigidbody, t) {}

}  // namespace engine
