/*
 * Ties a collider to its physics world for its lifetime and finds the body it belongs to, caching
 * that lookup under two version counters.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  // A world destroyed first sets world_ to null while id_ stays set, so both are tested.
  if (id_ != 0 && world_) world_->Unregister(*this);
}

void Collider::OnAttach() { GetEngine().Physics().Register(*this); }

bool Collider::IsLive() const {
  const GameObject& go = GetGameObject();
  return !IsDestroyed() && !go.IsDestroyed() && go.ActiveInHierarchy();
}

Rigidbody* Collider::AttachedRigidbody() const {
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Rigidbody* body = t->GetGameObject().GetComponent<Rigidbody>()) return body;  // skips destroyed
  return nullptr;
}

Rigidbody* Collider::CachedBody(std::uint64_t world, std::uint64_t tree) {
  // The versions are compared first: deleting an attached body raises the world version, so a
  // stale body_ is not dereferenced.
  if (world != bodyWorldVersion_ || tree != bodyHierarchyVersion_ || (body_ && body_->IsDestroyed())) {
    body_ = AttachedRigidbody();
    bodyWorldVersion_ = world;
    bodyHierarchyVersion_ = tree;
  }
  return body_;
}

WorldShape Collider::ComputeWorldShape() const { return ShapeAt(WorldPose::Of(GetTransform())); }

}  // namespace engine
