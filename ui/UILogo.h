#pragma once
// UILogo: the start-up logo on its own panel in the first scene (not a registered panel). It
// covers the screen for a second of game time, fades out and destroys its object.
#include "engine/core/Behaviour.h"

namespace engine {
class UIPanel;
}

namespace reef {

class UILogo : public engine::Behaviour {
  ENGINE_COMPONENT(UILogo)
 public:
  UILogo() = default;
  UILogo(const UILogo& o) : Behaviour(o) {}

  void Awake() override;
  void Start() override;
  // Waits 1 s on the game clock, fades the panel out over 0.3 s, then destroys the logo.
  engine::Task ShowLogo();

  engine::UIPanel* Panel() const { return panel; }

 private:
  engine::UIPanel* panel = nullptr;
};

}  // namespace reef
