#pragma once
// PointItem: a scallop of a course area, a point pickup. Touched by the "Player" it disappears
// (until its area's next pass), grows the fish and adds its value (1, 2 or 3 by the fish's size)
// to the run's points and 1 to its experience. Areas add it to every object named "Scallop".
#include "engine/core/Behaviour.h"

namespace reef {

class PointItem : public engine::Behaviour {
  ENGINE_COMPONENT(PointItem)
 public:
  void OnTriggerEnter(engine::Collider& other) override;

  // Points for a pickup by a fish of this local scale y: 3 from 3 on, 2 from 2 on, else 1.
  static int ValueForScale(float scaleY);
};

}  // namespace reef
