#pragma once
// FogBackground: keeps its camera's clear colour on the scene's fog colour, so that the far end
// of the course melts into the water however the fog colour changes during a run.
#include "engine/core/Behaviour.h"

namespace reef {

class FogBackground : public engine::Behaviour {
  ENGINE_COMPONENT(FogBackground)
 public:
  void LateUpdate() override;
};

}  // namespace reef
