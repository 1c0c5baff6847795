/*
 * Publishes itself as the framework's effect handle on Init and forwards requests to the pool of
 * the given name.
 */
#include "framework/EffectSystem.h"
#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

namespace reef {

void EffectSystem::Init() {
  systemName = "EffectSystem";
  FrameWork::gEffect = this;  // the framework's handle to this system
  isInit = true;
}

engine::GameObject* EffectSystem::Get(const std::string& name) {
  // Uses find rather than operator[], which would add an empty pool for an unknown name.
  auto it = eventPool.find(name);
  return it == eventPool.end() ? nullptr : it->second.New();
}

void EffectSystem::Remove(const std::string& name, engine::GameObject* effectObj) {
  auto it = eventPool.find(name);
  if (it != eventPool.end()) it->second.Remove(effectObj);
}

ENGINE_REGISTER_COMPONENT(EffectSystem, t) {}

}  // namespace reef
