#pragma once
// KeyboardSteering (desktop): the arrow keys, WASD and a game controller's left stick steer the
// fish as further drag sources. Each frame in which touch input is on, the held direction becomes
// a drag delta (reference pixels per second × the frame time) handed to the same Translate as a
// mouse drag, so the player's sensitivity and the glide apply alike. The first scene carries it.
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

struct _SDL_GameController;

namespace engine {
struct PlatformEvent;
}

namespace reef {

class KeyboardSteering : public engine::Behaviour {
  ENGINE_COMPONENT(KeyboardSteering)
 public:
  KeyboardSteering() = default;
  KeyboardSteering(const KeyboardSteering& o)
      : engine::Behaviour(o), keySpeed(o.keySpeed), stickSpeed(o.stickSpeed), stickDeadZone(o.stickDeadZone) {}
  ~KeyboardSteering() override;

  // Reference pixels per second for a held key, and for the stick pushed all the way.
  float keySpeed = 400.0f;
  float stickSpeed = 500.0f;
  // Stick deflections below this (0..1) count as centred.
  float stickDeadZone = 0.2f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The drag speed held now, in reference pixels per second (x right, y up; keys and stick).
  engine::Vector2 Direction() const;

 private:
  void OnEvent(engine::PlatformEvent& e);
  void CloseController();

  bool left_ = false, right_ = false, up_ = false, down_ = false;
  engine::Vector2 stick_{};
  engine::EventToken token_ = 0;
  _SDL_GameController* controller_ = nullptr;
  bool controllerSystem_ = false;
};

}  // namespace reef
