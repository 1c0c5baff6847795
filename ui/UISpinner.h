#pragma once
// UISpinner: the moving sign of the busy panel "_Loading". On real time (the game clock may stand
// while a request runs) it sweeps a radially filled ring around (the arc grows, then shrinks from
// its start) and bobs a sprite up and down.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class UISprite;
class Transform;
}  // namespace engine

namespace reef {

class UISpinner : public engine::Behaviour {
  ENGINE_COMPONENT(UISpinner)
 public:
  engine::UISprite* ring = nullptr;  // Filled, Radial360
  engine::Transform* bobber = nullptr;
  float period = 0.9f;  // seconds per sweep
  float bob = 6.0f;     // interface units up and down

  void OnEnable() override;
  void Update() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // Sets the look for `seconds` into the cycle.
  void Pose(float seconds);

 private:
  float elapsed_ = 0;
  engine::Vector3 rest_{};
  bool haveRest_ = false;
};

}  // namespace reef
