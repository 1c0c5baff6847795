#pragma once
// UISystem: creates and registers the panels and carries out their queued show / hide commands.
#include "framework/gmISystem.h"

namespace reef {

class UISystem : public gmISystem {
  ENGINE_COMPONENT(UISystem)
 public:
  void Init() override {
    systemName = "UISystem";
    isInit = true;
  }
};

}  // namespace reef
