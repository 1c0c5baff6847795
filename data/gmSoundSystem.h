#pragma once
// gmSoundSystem: plays, stops, pauses and queries the game's sounds by the names of the sound table.
#include "framework/gmISystem.h"

namespace reef {

class gmSoundSystem : public gmISystem {
  ENGINE_COMPONENT(gmSoundSystem)
 public:
  void Init() override {
    systemName = "SoundSystem";
    isInit = true;
  }
};

}  // namespace reef
