#pragma once
// MyManualTranslate2D: the fish's steering. Each drag's movement is not applied at once but
// added to a remaining distance that the fish covers gradually (a fraction 1 - e^(-Dampening·dt)
// per frame), yawing while it still has distance to cover along z. Only in Playing; at any other
// time drags are dropped and the remaining distance is cleared. Every fish template carries it.
#include "engine/core/Math.h"
#include "engine/input/ManualTranslate2D.h"

namespace reef {

class MyManualTranslate2D : public engine::ManualTranslate2D {
  ENGINE_COMPONENT(MyManualTranslate2D)
 public:
  MyManualTranslate2D() = default;
  MyManualTranslate2D(const MyManualTranslate2D& o)
      : engine::ManualTranslate2D(o), Dampening(o.Dampening), Turning(o.Turning) {}

  // How quickly the remaining distance is covered (higher is faster; negative: at once).
  float Dampening = 10.0f;
  // Yaw in degrees per world unit of remaining z distance per second.
  float Turning = 2000.0f;

  // Gathers the frame's drag deltas (mouse, keys, stick); Update applies their sum once, as
  // the run recorder hands it over (the delta a recorded run replays).
  void Translate(engine::Vector2 delta) override;
  void Update() override;

  engine::Vector3 RemainingDelta() const { return remainingDelta; }

 private:
  engine::Vector3 remainingDelta{};
  engine::Vector2 pending_{};
};

}  // namespace reef
