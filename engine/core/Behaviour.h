#pragma once
// Behaviour: a component with the per-frame hooks and cooperative tasks. The scene calls the
// hooks in creation order; `enabled` gates the per-frame hooks (and OnEnable/OnDisable).
#include <cstdint>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

class Collider;

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) {}
  ~Behaviour() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnGUI() {}

  // Starts a task owned by this behaviour; its first step runs now. A behaviour whose object is
  // not active in the hierarchy starts nothing (a warning says so).
  TaskHandle StartTask(Task task, std::string_view name = {});
  void StopTask(TaskHandle handle);
  void StopAllTasks();
  bool IsTaskRunning(TaskHandle handle) const;

 private:
  friend class Scene;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool registered_ = false;
  std::uint64_t enabledEpoch_ = 0;  // the scene's start-pass count when OnEnable was delivered
};

}  // namespace engine
