#pragma once
// EffectSystem: keeps object pools of effects by name (the last system of the framework).
#include "framework/gmISystem.h"

namespace reef {

class EffectSystem : public gmISystem {
  ENGINE_COMPONENT(EffectSystem)
 public:
  void Init() override {
    systemName = "EffectSystem";
    isInit = true;
  }
};

}  // namespace reef
