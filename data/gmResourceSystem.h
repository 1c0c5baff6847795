#pragma once
// gmResourceSystem: the one way the game loads an asset by path, synchronously or as a task.
#include "framework/gmISystem.h"

namespace reef {

class gmResourceSystem : public gmISystem {
  ENGINE_COMPONENT(gmResourceSystem)
 public:
  void Init() override {
    systemName = "ResourceSystem";
    isInit = true;
  }
};

}  // namespace reef
