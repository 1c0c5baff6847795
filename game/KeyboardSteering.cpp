/*
 * Moves the active MyManualTranslate2D components by keyboard or by a controller's left stick. SDL
 * events only record which directions are held and where the stick stands; Update turns that state
 * into a movement per second and applies it scaled by frame time. Subscription and controller are
 * taken up in OnEnable and given back in OnDisable.
 */
#include "game/KeyboardSteering.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/TouchInput.h"
#include "engine/platform/PlatformEvents.h"
#include "game/MyManualTranslate2D.h"

namespace reef {
namespace {

// The axis runs from -32768 to 32767, so the lowest value would give slightly less than -1 without
// the clamp.
float StickAxis(Sint16 value) { return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

KeyboardSteering::~KeyboardSteering() { CloseController(); }

void KeyboardSteering::OnEnable() {
  token_ = GetEngine().Events().Sdl().Subscribe([this](engine::PlatformEvent& e) { OnEvent(e); });
  // Controllers are looked for only where there is a window (its event loop reports them).
  if (!controllerSystem_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    controllerSystem_ = true;
}

void KeyboardSteering::OnDisable() {
  GetEngine().Events().Sdl().Unsubscribe(token_);
  token_ = 0;
  // Key releases are not heard while unsubscribed, so a direction still held would stick after the
  // next enable.
  left_ = right_ = up_ = down_ = false;
  stick_ = {};
  CloseController();
}

// Can be called repeatedly, as OnDisable and then the destructor do. The controller is closed
// before its subsystem, which is quit only if this object started it.
void KeyboardSteering::CloseController() {
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  if (controllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  controllerSystem_ = false;
}

void KeyboardSteering::OnEvent(engine::PlatformEvent& e) {
  const SDL_Event& s = e.sdl;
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
      // The first controller opened is kept; others are ignored while it is connected.
      if (!controller_ && controllerSystem_) controller_ = SDL_GameControllerOpen(s.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here which is an instance id, whereas the added event carries a device index. Comparing
      // ids keeps the open controller when another one is unplugged.
      if (controller_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == s.cdevice.which) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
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

engine::Vector2 KeyboardSteering::Direction() const {
  // Opposite keys cancel out: left and right together give 1 - 1 = 0.
  engine::Vector2 keys{static_cast<float>(right_) - static_cast<float>(left_),
                       static_cast<float>(up_) - static_cast<float>(down_)};
  engine::Vector2 stick = stick_;
  // The dead zone applies to the stick's length, not to each axis: with a zone of 0.2, (0.1, 0.1)
  // has length 0.14 and is dropped.
  if (stick.Length() < stickDeadZone) stick = {};
  return keys * keySpeed + stick * stickSpeed;
}

void KeyboardSteering::Update() {
  engine::DragRecognizer& drags = GetEngine().Drags();
  // Keys and stick follow the touch switch: without active touch they move nothing.
  if (!drags.TouchActive()) return;
  const engine::Vector2 perSecond = Direction();
  const float dt = engine::Time::DeltaTime();
  if ((perSecond.x == 0 && perSecond.y == 0) || dt <= 0) return;
  for (engine::ManualTranslate2D* m : drags.Translations())
    if (auto* steer = dynamic_cast<MyManualTranslate2D*>(m); steer && steer->IsActiveAndEnabled())
      steer->Translate(perSecond * dt);
}

ENGINE_REGISTER_COMPONENT(KeyboardSteering, t) {
  t.Field("keySpeed", &KeyboardSteering::keySpeed);
  t.Field("stickSpeed", &KeyboardSteering::stickSpeed);
  t.Field("stickDeadZone", &KeyboardSteering::stickDeadZone);
}

}  // namespace reef
