#pragma once
// AutoDestroyEffect: put on particle-effect templates; a copy removes itself from the scene at
// the end of the first frame in which none of its particles (nor any below it) is alive.
#include "engine/core/Behaviour.h"
#include "engine/render/ParticleSystem.h"

namespace reef {

class AutoDestroyEffect : public engine::Behaviour {
  ENGINE_COMPONENT(AutoDestroyEffect)
 public:
  void Awake() override;
  void OnEnable() override;
  void RemapReferences(const engine::ObjectMap& map) override { particle = map.Map(particle); }

  engine::ParticleSystem* particle = nullptr;

 private:
  engine::Task CoDestroy();
};

}  // namespace reef
