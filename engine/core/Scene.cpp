/*
 * Creates and owns the objects of a scene, delivers lifecycle hooks to their behaviours and takes
 * both apart again. Activation changes flow down the tree through Propagate, which calls Activate
 * or Deactivate per behaviour, while the frame passes walk the flat behaviours_ list. Destroy only
 * marks and queues; FlushDestroys later runs the hooks, unlinks and frees. Hooks may create,
 * enable or destroy things while these loops run, which is why the loops use indexes, flags are
 * set before hooks are called, and dead list entries become nullptr first.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/HookCall.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
void ReportTaskError(const std::string& task, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error("Task '{}' ended by an exception: {}", task, e.what());
  } catch (...) {
    Log::Error("Task '{}' ended by an unknown exception", task);
  }
}
}  // namespace

Scene::Scene(Engine& engine, const Clock& clock) : engine_(engine), tasks_(clock, &ReportTaskError) {}

Scene::~Scene() { Clear(); }

Scene* Scene::Active() {
  Engine* e = Engine::Current();
  return e ? &e->GetScene() : nullptr;
}

Engine& Component::GetEngine() const { return gameObject_->GetScene().GetEngine(); }
Scene& Component::GetScene() const { return gameObject_->GetScene(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent, bool active) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = object.get();
  raw->serial_ = ++nextSerial_;
  raw->activeSelf_ = active;
  objects_.push_back(std::move(object));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
  }
  // An object created active under an inactive parent still starts inactive in the hierarchy. No
  // hook runs here, as the object has no components yet.
  raw->activeInHierarchy_ = active && (!parent || parent->GetGameObject().activeInHierarchy_);
  return raw;
}

GameObject* Scene::Find(std::string_view path) const {
  // "Root/Child/Leaf" gives "Root", and the rest is resolved from that object's transform. Without
  // a slash, first is the whole path and matches an object at any depth, in creation order.
  std::string_view first = path.substr(0, path.find('/'));
  for (auto& o : objects_) {
    if (!o->activeInHierarchy_ || o->destroyPending_ || o->name_ != first) continue;
    if (first.size() == path.size()) return o.get();
    if (o->transform_.parent_) continue;  // a path starts at a root object
    Transform* t = o->transform_.Find(path.substr(first.size() + 1));
    if (t && t->GetGameObject().activeInHierarchy_) return &t->GetGameObject();
  }
  return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent_) roots.push_back(o.get());
  return roots;
}

// --- activation ---------------------------------------------------------------------------

void Scene::Activate(Behaviour& b) {
  GameObject& go = b.GetGameObject();
  if (b.IsDestroyed()) return;
  if (!b.awoken_) {
    // Set before the call, so Awake is not repeated if it throws or if it leads back into
    // Activate.
    b.awoken_ = true;
    CallHook(b, "Awake", [&] { b.Awake(); });
  }
  // Checked after Awake, which may itself have disabled the behaviour or deactivated its object.
  if (b.enabled_ && !b.enableDelivered_ && go.activeInHierarchy_) {
    b.enableDelivered_ = true;
    b.enabledEpoch_ = startPasses_;
    CallHook(b, "OnEnable", [&] { b.OnEnable(); });
  }
}

void Scene::Disable(Behaviour& b) {
  if (!b.enableDelivered_) return;
  b.enableDelivered_ = false;
  CallHook(b, "OnDisable", [&] { b.OnDisable(); });
}

void Scene::Deactivate(Behaviour& b) {
  Disable(b);
  // Tasks end with deactivation, not with disabling: EnabledChanged calls Disable alone, so a
  // disabled behaviour on an active object keeps its tasks.
  tasks_.StopAll(&b);
}

void Scene::Retire(Behaviour& b) {
  b.destroyPending_ = true;
  Deactivate(b);
  if (b.awoken_) CallHook(b, "OnDestroy", [&] { b.OnDestroy(); });
}

void Scene::Propagate(GameObject& go, bool parentActive) {
  bool now = parentActive && go.activeSelf_;
  // An unchanged state also ends the walk, since nothing below this object can change through it.
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(go.components_[i].get());
    if (!b) continue;
    // The flag is read again for each component because an earlier hook may have deactivated the
    // object; the remaining ones are then not activated.
    if (now && go.activeInHierarchy_)
      Activate(*b);
    else if (!now)
      Deactivate(*b);
  }
  for (size_t i = 0; i < go.transform_.children_.size(); ++i)
    Propagate(go.transform_.children_[i]->GetGameObject(), go.activeInHierarchy_);
}

void Scene::Attached(GameObject& go, Component& c) {
  c.OnAttach();
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  b->registered_ = true;
  behaviours_.push_back(b);
  // On an inactive object Awake waits until Propagate activates it.
  if (go.activeInHierarchy_) Activate(*b);
}

void Scene::EnabledChanged(Behaviour& b) {
  GameObject& go = b.GetGameObject();
  // Nothing is delivered while the object is inactive; Activate looks at enabled_ when the object
  // becomes active.
  if (!go.activeInHierarchy_ || b.IsDestroyed()) return;
  if (b.enabled_)
    Activate(b);
  else
    Disable(b);
}

// --- frame passes -------------------------------------------------------------------------

template <typename Fn>
void Scene::Each(const char* hook, Fn&& fn, bool requireStarted) {
  // Behaviours added during the pass wait for the next one.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    // A null slot is a behaviour that Forget removed; slots stay in place so the indexes of a
    // running pass remain valid.
    if (!b || !b->enabled_ || !b->gameObject_->activeInHierarchy_ || b->IsDestroyed()) continue;
    // Pause and quit pass false here, so they also reach behaviours whose Start has not run.
    if (requireStarted && !b->started_) continue;
    // Enabled after this frame's Start pass: it waits for the next frame, as one that was never
    // started does, so a behaviour's first Update never depends on whether it ran before.
    if (requireStarted && b->enabledEpoch_ == startPasses_ && startPasses_ != 0) continue;
    CallHook(*b, hook, [&] { fn(*b); });
  }
}

void Scene::StartPass() {
  // Behaviours created by a Start are started in the same pass, before any Update.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->started_ || !b->enabled_ || !b->gameObject_->activeInHierarchy_ || b->IsDestroyed())
      continue;
    // Set before the call, so a Start that throws is not tried again next frame.
    b->started_ = true;
    CallHook(*b, "Start", [b] { b->Start(); });
  }
  // Counted after the loop. A behaviour enabled during the pass that raises the count from 4 to 5
  // has epoch 4 and updates this frame; one enabled later has epoch 5 and is skipped until the
  // next pass makes it 6.
  ++startPasses_;
}

void Scene::UpdatePass() {
  Each("Update", [](Behaviour& b) { b.Update(); }, true);
}
void Scene::LateUpdatePass() {
  Each("LateUpdate", [](Behaviour& b) { b.LateUpdate(); }, true);
}
void Scene::GuiPass() {
  Each("OnGUI", [](Behaviour& b) { b.OnGUI(); }, true);
}
void Scene::BroadcastPause(bool paused) {
  Each("OnApplicationPause", [paused](Behaviour& b) { b.OnApplicationPause(paused); }, false);
}
void Scene::BroadcastQuit() {
  Each("OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); }, false);
}

size_t Scene::BehaviourCount() const { return behaviours_.size() - deadBehaviours_; }

// --- destruction --------------------------------------------------------------------------

void Scene::MarkDestroyed(GameObject& go) {
  go.destroyPending_ = true;
  for (Transform* c : go.transform_.children_) MarkDestroyed(c->GetGameObject());
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  MarkDestroyed(*object);
  // Only the top object is queued; its descendants carry the mark and are reached through it.
  pendingObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
  // The Transform is a member of its GameObject, not an entry in components_, so it cannot be
  // removed alone.
  if (!component || component->destroyPending_ || dynamic_cast<Transform*>(component)) return;
  component->destroyPending_ = true;
  pendingComponents_.push_back(component);
}

void Scene::Forget(Behaviour& b) {
  tasks_.StopAll(&b);
  // FlushDestroys can visit the same behaviour in several rounds; this check keeps deadBehaviours_
  // from counting it twice.
  if (!b.registered_) return;
  b.registered_ = false;
  auto it = std::find(behaviours_.begin(), behaviours_.end(), &b);
  if (it != behaviours_.end()) {
    *it = nullptr;
    ++deadBehaviours_;
  }
}

void Scene::DestroyCallbacks(GameObject& go) {
  for (size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(go.components_[i].get())) Retire(*b);
  }
  go.activeInHierarchy_ = false;
  for (size_t i = 0; i < go.transform_.children_.size(); ++i)
    DestroyCallbacks(go.transform_.children_[i]->GetGameObject());
}

void Scene::FlushDestroys() {
  bool removedObjects = false;
  // Repeats until both queues are empty, because an OnDestroy hook may queue more.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    // Taken into a local list, so destroys requested by hooks go to the member list and do not
    // disturb this loop.
    auto components = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (Component* c : components) {
      GameObject& go = *c->gameObject_;
      if (go.destroyPending_) continue;  // goes with its object
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        Retire(*b);
        // Must come before the erase below, which frees the component while behaviours_ would
        // still point to it.
        Forget(*b);
      }
      std::erase_if(go.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    auto objects = std::move(pendingObjects_);
    pendingObjects_.clear();
    // All hooks run before any object is unlinked, so they still see the hierarchy intact.
    for (GameObject* go : objects) DestroyCallbacks(*go);
    for (GameObject* go : objects) {
      if (Transform* p = go->transform_.parent_) {
        if (!p->GetGameObject().destroyPending_) std::erase(p->children_, &go->transform_);
        go->transform_.parent_ = nullptr;
      }
      removedObjects = true;
    }
    if (!objects.empty()) {
      // Scans by mark, not by queue, so descendants that were never queued are covered too.
      for (auto& o : objects_)
        if (o->destroyPending_)
          for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) Forget(*b);
    }
  }
  // Objects are freed only after the last round, which keeps the raw pointers used above valid.
  if (removedObjects)
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyPending_; });
  // Compacts once a quarter of the slots are dead: 3 of 12 does, 2 of 12 waits. This shifts
  // indexes, so it must not happen inside a frame pass.
  if (deadBehaviours_ > 0 && deadBehaviours_ * 4 >= behaviours_.size()) {
    std::erase(behaviours_, nullptr);
    deadBehaviours_ = 0;
  }
}

void Scene::UnloadNonPersistent() {
  for (GameObject* root : Roots())
    if (!root->persistent_) Destroy(root);
  // Flushed at once, so OnDestroy hooks run before game time is reset.
  FlushDestroys();
  engine_.GetClock().ResetGameTime();
}

void Scene::Clear() {
  // Hooks run by the flush below may call Clear again; the nested call returns at once.
  if (clearing_) return;
  clearing_ = true;
  tasks_.StopEverything();
  for (GameObject* root : Roots()) Destroy(root);
  FlushDestroys();
  pendingObjects_.clear();
  pendingComponents_.clear();
  // Also frees objects that hooks created during the flush, which the Roots() snapshot did not
  // hold.
  objects_.clear();
  behaviours_.clear();
  deadBehaviours_ = 0;
  clearing_ = false;
}

}  // namespace engine
