#pragma once
// gmStringSystem: the interface texts of the five languages; answers a text by its code.
#include "framework/gmISystem.h"

namespace reef {

class gmStringSystem : public gmISystem {
  ENGINE_COMPONENT(gmStringSystem)
 public:
  void Init() override {
    systemName = "StringSystem";
    isInit = true;
  }
};

}  // namespace reef
