#pragma once
// SeabedShadow: a soft dark patch on the seabed straight below its object, as wide as the
// object's volume, so the player can tell how far to the side and how high an obstacle or the
// fish stands. It makes its patch (a child object) when it wakes and keeps it under the object
// every frame; the patch comes and goes with the object. On every obstacle of the course areas
// and on every fish.
#include "engine/core/Behaviour.h"

namespace engine {
class Transform;
}

namespace reef {

class SeabedShadow : public engine::Behaviour {
  ENGINE_COMPONENT(SeabedShadow)
 public:
  float seabedY = -2.97f;  // world height of the seabed's surface
  float opacity = 0.45f;   // darkness right on the seabed
  float fadeHeight = 9.0f; // the patch pales to half its darkness this high above the seabed

  SeabedShadow() = default;
  SeabedShadow(const SeabedShadow& o)
      : engine::Behaviour(o), seabedY(o.seabedY), opacity(o.opacity), fadeHeight(o.fadeHeight) {}

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Transform* patch_ = nullptr;
};

}  // namespace reef
