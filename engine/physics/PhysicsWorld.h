#pragma once
// PhysicsWorld: keeps every registered collider and, in the physics step of the frame, finds the
// overlapping pairs (sort-and-sweep along x, then the exact shape test) and reports each new
// overlap with OnTriggerEnter and each ended one with OnTriggerExit to the behaviours: first
// those on the collider's own object, then those on its body's object when that is another one.
// A pair is tested when its layers meet, at least one side has a body and the sides do not
// share one. A collider that is deactivated or destroyed while overlapping reports no exit.
// Callbacks may activate, deactivate, create or destroy anything.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Shapes.h"

namespace engine {

class Collider;
class Engine;
class GameObject;
class Rigidbody;

class PhysicsWorld {
 public:
  // Made by its engine (Engine::Physics); a component reaches it with GetEngine().Physics().
  explicit PhysicsWorld(Engine& engine);

  // Loads the layers from the settings and puts the world into the engine's frame (its physics
  // step runs from then on; installing again only reloads the layers).
  static void Install(Engine& engine);
  bool Installed() const { return installed_; }

  // One physics step: find overlaps, then report enters and exits.
  void Step();

  PhysicsLayers& Layers() { return layers_; }
  const PhysicsLayers& Layers() const { return layers_; }
  // Pairs overlapping since the last step.
  size_t ContactCount() const { return contacts_.size(); }
  size_t ColliderCount() const { return colliderCount_; }
  // Forgets every contact without reporting (a new engine, tests).
  void ClearContacts() { contacts_.clear(); }

  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Proxy {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    const Rigidbody* body = nullptr;
    int layer = 0;
    bool live = false;
    bool far = false;  // static and out of every body's reach: only its x bounds are known
    WorldShape shape;
  };
  struct Contact {
    std::uint64_t idA, idB;  // idA < idB
    std::uint32_t slotA, slotB;
    bool operator<(const Contact& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool operator==(const Contact& o) const { return idA == o.idA && idB == o.idB; }
  };
  struct Span {
    float min, max;
  };
  struct Report {
    bool enter;
    Contact pair;
  };

  void Register(Collider& c);
  void Unregister(Collider& c);
  void BodiesChanged() { ++bodyVersion_; }
  void Refresh();
  bool Reaches(float lo, float hi) const;
  void Sweep();
  void Compare();
  void Deliver(const Report& r);
  bool Tell(bool enter, std::uint32_t selfSlot, std::uint64_t selfId, std::uint32_t otherSlot,
            std::uint64_t otherId);
  bool Notify(GameObject& target, bool enter, std::uint32_t selfSlot, std::uint64_t selfId,
              std::uint32_t otherSlot, std::uint64_t otherId);
  Collider* Resolve(std::uint32_t slot, std::uint64_t id) const;

  PhysicsLayers layers_;
  std::vector<Proxy> proxies_;
  std::vector<std::uint32_t> free_;   // proxy slots to reuse
  std::vector<std::uint32_t> order_;  // every slot, sorted by the bounds' minimum x
  std::vector<Contact> contacts_;     // sorted
  std::vector<Contact> found_;        // this step's overlaps
  std::vector<Report> reports_;
  std::vector<Span> reach_;           // x spans of the body volumes, sorted and merged
  size_t colliderCount_ = 0;
  std::uint64_t nextId_ = 0;
  std::uint64_t bodyVersion_ = 0;
  bool stepping_ = false;
  bool installed_ = false;  // stepped by the engine's frame
};

}  // namespace engine
