#pragma once
// EffectSystem: the last of the framework's systems. Keeps object pools of effects by name;
// the game creates its crash and pickup effects straight from their templates instead.
#include <map>
#include <string>

#include "framework/gmISystem.h"
#include "framework/gmObjectPool.h"

namespace reef {

class EffectSystem : public gmISystem {
  ENGINE_COMPONENT(EffectSystem)
 public:
  std::string_view SystemKind() const override { return "EffectSystem"; }
  EffectSystem() = default;
  EffectSystem(const EffectSystem&) : gmISystem() {}  // pools are not copied

  void Init() override;
  // New() of the pool under name; nothing when no pool has that name.
  engine::GameObject* Get(const std::string& name);
  // Remove(effectObj) on the pool under name; nothing happens when there is no such pool.
  void Remove(const std::string& name, engine::GameObject* effectObj);

  std::map<std::string, gmObjectPool> eventPool;
};

}  // namespace reef
