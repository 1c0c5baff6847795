#pragma once
// Scene: owns every GameObject in creation order, runs the lifecycle passes of the frame
// (Start, Update, LateUpdate, OnGUI), the deferred destroys, and the tasks of its behaviours.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

class Behaviour;
class Engine;

class Scene {
 public:
  // Its tasks wait on `clock` (the engine's).
  Scene(Engine& engine, const Clock& clock);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  // The scene of the current engine (Engine::Current), which GameObject::Create, Find and
  // FindObjectOfType use; nullptr without an engine.
  static Scene* Active();

  Engine& GetEngine() const { return engine_; }

  GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool active = true);
  GameObject* Find(std::string_view nameOrPath) const;
  std::vector<GameObject*> Roots() const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  template <typename T>
  T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (o->ActiveInHierarchy() && !o->IsDestroyed())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (o->ActiveInHierarchy() && !o->IsDestroyed()) o->GetComponents(out);
    return out;
  }

  TaskScheduler& Tasks() { return tasks_; }

  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys every root object that was not marked DontDestroyOnLoad; game time restarts.
  void UnloadNonPersistent();
  // Destroys everything now (end of the program, tests).
  void Clear();

  // Frame passes (called by Engine::Frame).
  void StartPass();
  void UpdatePass();
  void LateUpdatePass();
  void GuiPass();
  void FlushDestroys();
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  size_t BehaviourCount() const;

 private:
  std::uint64_t startPasses_ = 0;  // Start passes run (what a behaviour's enable epoch is compared with)
  friend class GameObject;
  friend class Behaviour;
  void Propagate(GameObject& object, bool parentActive);
  void Activate(Behaviour& b);
  // OnDisable when OnEnable was delivered.
  void Disable(Behaviour& b);
  // Disable, then stop the behaviour's tasks (deactivation).
  void Deactivate(Behaviour& b);
  // The one way a behaviour goes: marked destroyed, deactivated, then OnDestroy once awoken.
  void Retire(Behaviour& b);
  void Attached(GameObject& object, Component& component);
  void EnabledChanged(Behaviour& b);
  void MarkDestroyed(GameObject& object);
  void DestroyCallbacks(GameObject& object);
  void Forget(Behaviour& b);
  template <typename Fn>
  void Each(const char* hook, Fn&& fn, bool requireStarted);

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order; nullptr once destroyed
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  TaskScheduler tasks_;
  std::uint64_t nextSerial_ = 0;
  bool clearing_ = false;
  size_t deadBehaviours_ = 0;
};

template <typename T>
T* FindObjectOfType() {
  return Scene::Active() ? Scene::Active()->FindObjectOfType<T>() : nullptr;
}

}  // namespace engine
