#pragma once
// DemoSteer: the demo fish's steering. The drag recognizer hands it each frame's drag; it moves
// the fish at once as the manual translation does, keeps it inside the course bounds, and eases
// its tilt towards its vertical speed (nose up while rising). The demo's fish template carries it.
#include "engine/core/Math.h"
#include "engine/input/ManualTranslate2D.h"

namespace reef::app {

class DemoSteer : public engine::ManualTranslate2D {
  ENGINE_COMPONENT(DemoSteer)

 public:
  // Local-position bounds of the course (the fish never leaves them).
  engine::Vector3 boundsMin{0, -2.2f, -4.0f};
  engine::Vector3 boundsMax{0, 2.5f, 4.0f};
  float tiltPerSpeed = 8.0f;  // degrees of tilt per world unit per second of vertical speed
  float maxTilt = 35.0f;      // degrees either way
  float tiltEase = 8.0f;      // how quickly the tilt follows (per second; higher is faster)

  void Translate(engine::Vector2 delta) override;
  void Update() override;

  float Tilt() const { return tilt_; }

 private:
  engine::Vector3 moved_;  // the movement since the last Update
  float tilt_ = 0;
};

}  // namespace reef::app
