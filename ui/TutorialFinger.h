#pragma once
// TutorialFinger: animates the menu's first-run hint as a drag gesture. The finger presses at
// one end of a stroke, drags to the other end and lifts; the next stroke goes back the other way.
// After hideAfter seconds of game clock (0: never) it hides its object by itself.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace reef {

class TutorialFinger : public engine::Behaviour {
  ENGINE_COMPONENT(TutorialFinger)
 public:
  engine::Vector3 start{0, -100, 0};  // local position of the first stroke's press
  engine::Vector3 end{0, 100, 0};     // and of its lift
  float period = 1.6f;                // seconds of one stroke, press to lift
  float hideAfter = 6.0f;

  void OnEnable() override;
  void OnDisable() override;

  // Places the finger at `phase` (0..1) of the current stroke: pressing in, dragging, lifting.
  void Pose(float phase);
  bool Forward() const { return forward_; }

 private:
  void Stroke();
  engine::Tween stroke_;
  bool forward_ = true;
  float shown_ = 0;
};

}  // namespace reef
