#pragma once
// PlayerSystem: the player's profile, progression and fish collection.
#include "framework/gmISystem.h"

namespace reef {

class PlayerSystem : public gmISystem {
  ENGINE_COMPONENT(PlayerSystem)
 public:
  void Init() override {
    systemName = "PlayerSystem";
    isInit = true;
  }
};

}  // namespace reef
