#pragma once
// PopInEffect: each time its object is shown, the widget on it pops in (from a larger scale down
// to its own size), stays a moment and fades out while the object stays active. The menu's
// near-miss labels carry it, so a "Great" flashes and clears the view of the fish by itself.
#include "engine/core/Behaviour.h"
#include "engine/tween/Tween.h"

namespace reef {

class PopInEffect : public engine::Behaviour {
  ENGINE_COMPONENT(PopInEffect)
 public:
  float fromScale = 1.6f;  // scale at the moment it appears
  float popTime = 0.2f;    // seconds to shrink to scale 1
  float holdTime = 0.6f;   // seconds it stays fully visible after the pop
  float fadeTime = 0.3f;   // seconds of the fade to transparent

  void OnEnable() override;
  void OnDisable() override;

 private:
  void KillTweens();
  engine::Tween scale_;
  engine::Tween fade_;
};

}  // namespace reef
