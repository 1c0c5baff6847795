#pragma once
// Collider: the base of the trigger volumes (sphere, box, capsule). A collider has a centre in
// its object's space and is scaled with the object; it belongs to the Rigidbody on its own
// object or on the nearest ancestor, if any. It registers with its engine's PhysicsWorld when attached
// and unregisters when deleted; the world reports enter and exit to the behaviours.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/WorldPose.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o) : Component(o), center_(o.center_) {}
  ~Collider() override;

  Vector3 Center() const { return center_; }
  void SetCenter(Vector3 center) { center_ = center; }

  // The body this collider belongs to now, or nullptr (a static volume).
  Rigidbody* AttachedRigidbody() const;
  // Taking part in the physics step: not destroyed and active in the hierarchy.
  bool IsLive() const;

  // The volume in world space from the object's transform now.
  WorldShape ComputeWorldShape() const;
  // The volume in world space for the given world pose of the object.
  virtual WorldShape ShapeAt(const WorldPose& pose) const = 0;
  // The radius around the centre that holds the volume, before the object's scale.
  virtual float LocalBound() const = 0;

  void OnAttach() override;

 private:
  friend class PhysicsWorld;
  // The body, looked up again only when bodies (worldVersion) or the hierarchy changed.
  Rigidbody* CachedBody(std::uint64_t worldVersion, std::uint64_t hierarchyVersion);

  Vector3 center_{};
  PhysicsWorld* world_ = nullptr;  // the engine's world it is registered with
  std::uint64_t id_ = 0;       // registration serial (0: not registered)
  std::uint32_t slot_ = 0;     // index in the world's proxies
  Rigidbody* body_ = nullptr;
  std::uint64_t bodyWorldVersion_ = ~0ull;
  std::uint64_t bodyHierarchyVersion_ = ~0ull;
};

}  // namespace engine
