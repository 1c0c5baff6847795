/*
 * Folds SDL key, focus and controller events into held flags and a latest stick deflection, from
 * which a drag velocity is worked out on demand. OnEvent writes that state and Direction only
 * reads it, so asking twice in a frame changes nothing. Disable and the destructor share
 * CloseController, which also gives back the controller subsystem that Enable started.
 */
#include "engine/input/KeyStickDrag.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {
namespace {

// 32767 maps to 1, but -32768 / 32767 is about -1.00003, so the clamp keeps both ends equal.
float StickAxis(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

KeyStickDrag::~KeyStickDrag() { CloseController(); }

void KeyStickDrag::Enable(float keySpeed, float stickSpeed, float deadZone) {
  enabled_ = true;
  keySpeed_ = keySpeed;
  stickSpeed_ = stickSpeed;
  deadZone_ = deadZone;
  // Controllers are looked for only where there is a window (its event loop reports them).
  if (!controllerSystem_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    controllerSystem_ = true;
}

void KeyStickDrag::Disable() {
  enabled_ = false;
  left_ = right_ = up_ = down_ = false;
  stick_ = {};
  CloseController();
}

void KeyStickDrag::CloseController() {
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllerSystem_ = false;
}

void KeyStickDrag::OnEvent(const SDL_Event& s) {
  if (!enabled_) return;
  switch (s.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = s.type == SDL_KEYDOWN;
      switch (s.key.keysym.scancode) {
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: left_ = down; break;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: right_ = down; break;
        case SDL_SCANCODE_UP: case SDL_SCANCODE_W: up_ = down; break;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: down_ = down; break;
        default: break;
      }
      break;
    }
    case SDL_WINDOWEVENT:
      if (s.window.event == SDL_WINDOWEVENT_FOCUS_LOST) left_ = right_ = up_ = down_ = false;  // no key-up follows
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // The added event carries a device index, the removed one an instance id, hence the lookup
      // there. While one controller is open, further ones are ignored.
      if (!controller_ && controllerSystem_) controller_ = SDL_GameControllerOpen(s.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == s.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        // No axis event follows an unplugged stick, so its last deflection would go on dragging.
        stick_ = {};
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (s.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = StickAxis(s.caxis.value);
      if (s.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = -StickAxis(s.caxis.value);  // SDL's y points down
      break;
    default: break;
  }
}

Vector2 KeyStickDrag::Direction() const {
  if (!enabled_) return {};
  // Opposite keys cancel (1 - 1 = 0); right and up together give (1, 1), which is not shortened to
  // length 1.
  Vector2 keys{static_cast<float>(right_) - static_cast<float>(left_), static_cast<float>(up_) - static_cast<float>(down_)};
  Vector2 stick = stick_;
  // Measured on the length, not per axis: with a dead zone of 0.2, (0.15, 0.1) has length 0.18 and
  // is dropped.
  if (stick.Length() < deadZone_) stick = {};
  return keys * keySpeed_ + stick * stickSpeed_;
}

}  // namespace engine
