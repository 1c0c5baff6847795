#pragma once
// KeyboardSteering (desktop): the arrow keys, WASD and a game controller's left stick steer the
// fish as further drag sources. While enabled it turns on the engine's key and stick drag source
// (engine::KeyStickDrag) with its template's speeds: in the frame's input step the held
// direction over the frame time joins the mouse's drag and goes to the same Translate, so the
// player's sensitivity and the glide apply alike. The first scene carries it.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace reef {

class KeyboardSteering : public engine::Behaviour {
  ENGINE_COMPONENT(KeyboardSteering)
 public:
  KeyboardSteering() = default;
  KeyboardSteering(const KeyboardSteering& o)
      : engine::Behaviour(o), keySpeed(o.keySpeed), stickSpeed(o.stickSpeed), stickDeadZone(o.stickDeadZone) {}

  // Reference pixels per second for a held key, and for the stick pushed all the way.
  float keySpeed = 400.0f;
  float stickSpeed = 500.0f;
  // Stick deflections below this (0..1) count as centred.
  float stickDeadZone = 0.2f;

  void OnEnable() override;
  void OnDisable() override;

  // The drag speed held now, in reference pixels per second (x right, y up; keys and stick).
  engine::Vector2 Direction() const;
};

}  // namespace reef
