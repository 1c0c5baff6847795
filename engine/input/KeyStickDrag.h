#pragma once
// KeyStickDrag: the keyboard (arrow keys, WASD) and a game controller's left stick as further
// drag sources of an engine's drag recognizer, which owns it (DragRecognizer::Keys). The held
// direction times its speed, over the frame's game time, is handed to the translations in the
// same input step as the pointer's drag. Off until a component turns it on with its speeds
// (the game's steering does, from its template).
#include "engine/core/Math.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class KeyStickDrag {
 public:
  KeyStickDrag() = default;
  KeyStickDrag(const KeyStickDrag&) = delete;
  KeyStickDrag& operator=(const KeyStickDrag&) = delete;
  ~KeyStickDrag();

  // Reference pixels per second for a held key and for the stick pushed all the way; stick
  // deflections below deadZone (0..1) count as centred. Where there is a window, controllers
  // are looked for from now on.
  void Enable(float keySpeed, float stickSpeed, float deadZone);
  // Forgets what is held and closes the controller.
  void Disable();
  bool Enabled() const { return enabled_; }

  // The drag speed held now, in reference pixels per second (x right, y up); zero while off.
  Vector2 Direction() const;

  // An event of the drag stage: keys, focus loss, controllers coming and going, the stick.
  void OnEvent(const SDL_Event& e);

 private:
  void CloseController();

  bool enabled_ = false;
  float keySpeed_ = 0, stickSpeed_ = 0, deadZone_ = 0;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  Vector2 stick_{};
  _SDL_GameController* controller_ = nullptr;
  bool controllerSystem_ = false;
};

}  // namespace engine
