#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/HookCall.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kNotLive = std::numeric_limits<float>::infinity();

}  // namespace

PhysicsWorld& Engine::Physics() { return Module<PhysicsWorld>(Slot::Physics); }

PhysicsWorld::PhysicsWorld(Engine&) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders still registered (their scene went first, so normally none) forget this world.
  for (Proxy& p : proxies_)
    if (p.collider) p.collider->world_ = nullptr;
}

void PhysicsWorld::Install(Engine& engine) {
  PhysicsWorld& w = engine.Physics();
  w.layers_.Load(Settings::Get());
  w.installed_ = true;
}

void PhysicsWorld::Register(Collider& c) {
  if (c.id_ != 0) return;
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(proxies_.size());
    proxies_.emplace_back();
    order_.push_back(slot);
  }
  c.id_ = ++nextId_;
  c.slot_ = slot;
  c.world_ = this;
  Proxy& p = proxies_[slot];
  p = Proxy{};
  p.collider = &c;
  p.id = c.id_;
  p.shape.min.x = kNotLive;
  ++colliderCount_;
}

void PhysicsWorld::Unregister(Collider& c) {
  Proxy& p = proxies_[c.slot_];
  if (p.collider != &c) return;
  p = Proxy{};
  p.shape.min.x = kNotLive;
  free_.push_back(c.slot_);
  --colliderCount_;
  // Its contacts end without a report; nothing may point at it afterwards.
  const std::uint64_t id = c.id_;
  std::erase_if(contacts_, [id](const Contact& k) { return k.idA == id || k.idB == id; });
  c.id_ = 0;
  c.world_ = nullptr;
}

Collider* PhysicsWorld::Resolve(std::uint32_t slot, std::uint64_t id) const {
  if (slot >= proxies_.size()) return nullptr;
  const Proxy& p = proxies_[slot];
  return p.collider && p.id == id ? p.collider : nullptr;
}

// --- the step -----------------------------------------------------------------------------

namespace {

// Volumes of one parent (the pieces of an area, the sensors of a fish) are registered one after
// another: the parent's pose is composed once for all of them.
class PoseCache {
 public:
  WorldPose Of(const Transform& t) {
    if (t.Parent() != parent_ || !valid_) {
      parent_ = t.Parent();
      pose_ = parent_ ? WorldPose::Of(*parent_) : WorldPose{};
      valid_ = true;
    }
    return pose_.Child(t);
  }

 private:
  const Transform* parent_ = nullptr;
  WorldPose pose_;
  bool valid_ = false;
};

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

bool PhysicsWorld::Reaches(float lo, float hi) const {
  // reach_ is sorted and disjoint: the last span starting at or before hi decides.
  auto it = std::upper_bound(reach_.begin(), reach_.end(), hi,
                             [](float x, const Span& span) { return x < span.min; });
  return it != reach_.begin() && std::prev(it)->max >= lo;
}

void PhysicsWorld::Refresh() {
  const std::uint64_t tree = Transform::HierarchyVersion();
  PoseCache poses;
  auto exact = [](Proxy& p, const WorldPose& pose) {
    p.shape = p.collider->ShapeAt(pose);
    if (!std::isfinite(p.shape.min.x) || !std::isfinite(p.shape.max.x)) {
      p.live = false;  // a broken transform (NaN, infinity) meets nothing
      p.shape.min.x = kNotLive;
    }
  };
  // Body volumes first: their exact shapes, and the spans of x they reach.
  reach_.clear();
  for (Proxy& p : proxies_) {
    p.live = p.collider && p.collider->IsLive();
    p.far = false;
    if (!p.live) {
      p.shape.min.x = kNotLive;
      continue;
    }
    p.layer = p.collider->GetGameObject().Layer();
    p.body = p.collider->CachedBody(bodyVersion_, tree);
    if (!p.body) continue;
    exact(p, poses.Of(p.collider->GetTransform()));
    if (p.live) reach_.push_back({p.shape.min.x, p.shape.max.x});
  }
  std::sort(reach_.begin(), reach_.end(), [](const Span& a, const Span& b) { return a.min < b.min; });
  size_t merged = 0;
  for (const Span& span : reach_) {
    if (merged > 0 && span.min <= reach_[merged - 1].max)
      reach_[merged - 1].max = std::max(reach_[merged - 1].max, span.max);
    else
      reach_[merged++] = span;
  }
  reach_.resize(merged);
  // Static volumes: static pairs are never tested, so one out of every body's reach along x only
  // needs a bound around its centre to keep its place in the sweep.
  for (Proxy& p : proxies_) {
    if (!p.live || p.body) continue;
    WorldPose pose = poses.Of(p.collider->GetTransform());
    const float x = pose.Point(p.collider->Center()).x;
    const float r = p.collider->LocalBound() * MaxAbs(pose.scale);
    if (Reaches(x - r, x + r) || !std::isfinite(x - r) || !std::isfinite(x + r)) {
      exact(p, pose);
    } else {
      p.far = true;
      p.shape.min.x = x - r;
      p.shape.max.x = x + r;
    }
  }
  // Insertion sort: from one step to the next the order barely changes.
  for (size_t i = 1; i < order_.size(); ++i) {
    std::uint32_t slot = order_[i];
    float key = proxies_[slot].shape.min.x;
    size_t j = i;
    for (; j > 0 && proxies_[order_[j - 1]].shape.min.x > key; --j) order_[j] = order_[j - 1];
    order_[j] = slot;
  }
}

void PhysicsWorld::Sweep() {
  found_.clear();
  for (size_t i = 0; i < order_.size(); ++i) {
    const Proxy& a = proxies_[order_[i]];
    if (!a.live) break;  // the rest are not live either
    for (size_t j = i + 1; j < order_.size(); ++j) {
      const Proxy& b = proxies_[order_[j]];
      if (!b.live || b.shape.min.x > a.shape.max.x) break;
      if (a.body == b.body || a.far || b.far) continue;  // two static volumes, or one body
      if (a.shape.max.y < b.shape.min.y || b.shape.max.y < a.shape.min.y || a.shape.max.z < b.shape.min.z ||
          b.shape.max.z < a.shape.min.z)
        continue;
      if (!layers_.Meet(a.layer, b.layer) || !Overlaps(a.shape, b.shape)) continue;
      const Proxy& lo = a.id < b.id ? a : b;
      const Proxy& hi = a.id < b.id ? b : a;
      found_.push_back({lo.id, hi.id, lo.collider->slot_, hi.collider->slot_});
    }
  }
  std::sort(found_.begin(), found_.end());
}

void PhysicsWorld::Compare() {
  // Both lists are sorted: a merge tells the new overlaps and the ended ones.
  reports_.clear();
  size_t i = 0, j = 0;
  while (i < contacts_.size() || j < found_.size()) {
    if (j == found_.size() || (i < contacts_.size() && contacts_[i] < found_[j])) {
      const Contact& ended = contacts_[i++];
      const Proxy& a = proxies_[ended.slotA];
      const Proxy& b = proxies_[ended.slotB];
      // Only an overlap that ended while both sides are live reports an exit.
      if (a.live && b.live) reports_.push_back({false, ended});
    } else if (i == contacts_.size() || found_[j] < contacts_[i]) {
      reports_.push_back({true, found_[j++]});
    } else {
      ++i;
      ++j;
    }
  }
  contacts_.swap(found_);
}

void PhysicsWorld::Step() {
  if (stepping_) {
    Log::Warning("physics: a step was asked for inside a trigger callback; ignored");
    return;
  }
  Refresh();
  Sweep();
  Compare();
  // Reports go out after the lists are final: callbacks change the scene, never these loops.
  stepping_ = true;
  for (const Report& r : reports_)
    if (!r.enter) Deliver(r);
  for (const Report& r : reports_)
    if (r.enter) Deliver(r);
  stepping_ = false;
}

void PhysicsWorld::Deliver(const Report& r) {
  const Contact& k = r.pair;
  if (Tell(r.enter, k.slotA, k.idA, k.slotB, k.idB) && Tell(r.enter, k.slotB, k.idB, k.slotA, k.idA)) return;
  if (!r.enter) return;
  // A side went away before it heard of the overlap: the overlap ends here without an exit, and
  // if that side comes back still overlapping, both hear of a new one.
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), k);
  if (it != contacts_.end() && *it == k) contacts_.erase(it);
}

// Tells one side of a pair, if both sides are live: its own object's behaviours, then its
// body's. False when a callback deactivated, destroyed or deleted this side, or deleted the
// other; a side told once is told in full while it lives (the body relies on hearing what its
// sensor heard).
bool PhysicsWorld::Tell(bool enter, std::uint32_t selfSlot, std::uint64_t selfId, std::uint32_t otherSlot,
                        std::uint64_t otherId) {
  Collider* self = Resolve(selfSlot, selfId);
  Collider* other = Resolve(otherSlot, otherId);
  if (!self || !other || !self->IsLive() || !other->IsLive()) return false;
  GameObject& own = self->GetGameObject();
  if (!Notify(own, enter, selfSlot, selfId, otherSlot, otherId)) return false;
  self = Resolve(selfSlot, selfId);
  Rigidbody* body = self->AttachedRigidbody();
  if (body && &body->GetGameObject() != &self->GetGameObject())
    return Notify(body->GetGameObject(), enter, selfSlot, selfId, otherSlot, otherId);
  return true;
}

bool PhysicsWorld::Notify(GameObject& target, bool enter, std::uint32_t selfSlot, std::uint64_t selfId,
                          std::uint32_t otherSlot, std::uint64_t otherId) {
  // Index loop: a callback may add components; components added meanwhile are not told.
  const size_t count = target.Components().size();
  for (size_t i = 0; i < count && i < target.Components().size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(target.Components()[i].get());
    if (!b || !b->IsActiveAndEnabled()) continue;
    Collider& other = *Resolve(otherSlot, otherId);
    if (enter)
      CallHook(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(other); });
    else
      CallHook(*b, "OnTriggerExit", [&] { b->OnTriggerExit(other); });
    // The target object lives while this collider (on it or below it) does.
    Collider* self = Resolve(selfSlot, selfId);
    if (!self || !self->IsLive() || !Resolve(otherSlot, otherId)) return false;
  }
  return true;
}

}  // namespace engine
