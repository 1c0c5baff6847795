/*
 * Enabling the component starts a task that tests the particle system found in Awake at each frame
 * end and destroys the object once it is dead.
 */
#include "framework/AutoDestroyEffect.h"

#include "engine/asset/ComponentRegistry.h"
#include "framework/gmUtility.h"

namespace reef {

void AutoDestroyEffect::Awake() {
  particle = gmUtility::GetComponentInChildren<engine::ParticleSystem>(&GetGameObject(), std::nullopt, true);
}

void AutoDestroyEffect::OnEnable() { StartTask(CoDestroy(), "AutoDestroyEffect.CoDestroy"); }

engine::Task AutoDestroyEffect::CoDestroy() {
  // Without a particle system the task ends here and the object stays.
  if (!particle) co_return;
  for (;;) {
    co_await engine::EndOfFrame{};
    if (!particle->IsAlive(true)) {
      GetTransform().SetParent(nullptr);
      engine::Destroy(&GetGameObject());
      co_return;
    }
  }
}

ENGINE_REGISTER_COMPONENT(AutoDestroyEffect, t) {}

}  // namespace reef
