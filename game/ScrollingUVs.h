#pragma once
// ScrollingUVs: scrolls the "_MainTex" texture of the renderer on its object with the game
// clock: offset (time × scrollSpeed, 0), from the absolute time. The ground's background layer
// carries it; the game system switches its speed between 0 and 1.
#include "engine/core/Behaviour.h"

namespace engine {
class MeshRenderer;
}

namespace reef {

class ScrollingUVs : public engine::Behaviour {
  ENGINE_COMPONENT(ScrollingUVs)
 public:
  ScrollingUVs() = default;
  ScrollingUVs(const ScrollingUVs& o) : engine::Behaviour(o), scrollSpeed(o.scrollSpeed) {}

  // Texture widths per second of the game clock.
  float scrollSpeed = 1.0f;

  void Start() override;
  void Update() override;

 private:
  engine::MeshRenderer* rend = nullptr;
};

}  // namespace reef
