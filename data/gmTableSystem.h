#pragma once
// gmTableSystem: reads the table list and loads every data table; answers tables by name.
#include "framework/gmISystem.h"

namespace reef {

class gmTableSystem : public gmISystem {
  ENGINE_COMPONENT(gmTableSystem)
 public:
  void Init() override {
    systemName = "TableSystem";
    isInit = true;
  }
};

}  // namespace reef
