/*
 * Links a component's enabled state and its tasks to the scene that holds its object. The scene is
 * reached only once registered_ is set; before that, enabling just stores the flag and stopping
 * tasks does nothing.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already updated here, so the scene sees the new state.
  if (registered_) GetGameObject().GetScene().EnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && registered_ && GetGameObject().ActiveInHierarchy() && !IsDestroyed();
}

TaskHandle Behaviour::StartTask(Task task, std::string_view name) {
  // registered_ is tested first because the later checks go through the game object.
  if (!registered_ || !GetGameObject().ActiveInHierarchy() || IsDestroyed()) {
    Log::Warning("{} on '{}': a task cannot start while the object is inactive", TypeName(),
                 registered_ ? GetGameObject().Name() : std::string("?"));
    return {};
  }
  // Passing this as owner is what lets StopAllTasks find the task; an empty name falls back to the
  // type name.
  return GetGameObject().GetScene().Tasks().Start(std::move(task), this,
                                                  name.empty() ? std::string(TypeName()) : std::string(name));
}

void Behaviour::StopTask(TaskHandle handle) {
  if (registered_) GetGameObject().GetScene().Tasks().Stop(handle);
}

void Behaviour::StopAllTasks() {
  if (registered_) GetGameObject().GetScene().Tasks().StopAll(this);
}

bool Behaviour::IsTaskRunning(TaskHandle handle) const {
  return registered_ && GetGameObject().GetScene().Tasks().IsRunning(handle);
}

}  // namespace engine
