#include "engine/input/DragRecognizer.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

#include <algorithm>

#include "engine/core/DisplayConfig.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/HookCall.h"
#include "engine/core/Log.h"
#include "engine/input/ManualTranslate2D.h"
#include "engine/input/TouchInput.h"

namespace engine {

DragRecognizer& Engine::Drags() { return Module<DragRecognizer>(Slot::Drags); }

DragRecognizer::DragRecognizer(Engine& engine) {
  const DisplayConfig d = DisplayConfig::Read();
  reference_ = {static_cast<float>(d.referenceWidth), static_cast<float>(d.referenceHeight)};
  view_ = {static_cast<float>(d.width), static_cast<float>(d.height)};
  listening_ = engine.Events().DragStage().Connect([this](PlatformEvent& e) { OnEvent(e); });
}

bool DragRecognizer::TouchActive() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const TouchInput* t) { return t->IsActiveAndEnabled(); });
}

float DragRecognizer::Scale() const {
  if (view_.y <= 0 || reference_.y <= 0) return 1;
  // By height, for both axes: cameras keep their vertical field of view, so a drag across the
  // window's height covers the same ground in any window shape and a drag keeps its direction.
  return reference_.y / view_.y;
}

void DragRecognizer::Begin(Pointer pointer, std::int64_t finger, std::uint32_t windowId) {
  if (pointer_ != Pointer::None) return;  // one finger at a time
  pointer_ = pointer;
  finger_ = finger;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) view_ = {static_cast<float>(w), static_cast<float>(h)};
  }
}

void DragRecognizer::Move(float dx, float dy) {
  const float s = Scale();
  pending_ += Vector2{dx * s, -dy * s};
}

void DragRecognizer::OnEvent(PlatformEvent& pe) {
  const SDL_Event& e = pe.sdl;
  keys_.OnEvent(e);
  switch (e.type) {
    // The mouse; the copies SDL makes of touches are skipped (the fingers come as themselves).
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !pe.handled)
        Begin(Pointer::Mouse, 0, e.button.windowID);
      break;
    case SDL_MOUSEMOTION:
      if (pointer_ == Pointer::Mouse && e.motion.which != SDL_TOUCH_MOUSEID)
        Move(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      break;
    case SDL_MOUSEBUTTONUP:
      if (pointer_ == Pointer::Mouse && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        End();
      break;
    // Fingers: positions are 0..1 of the window; the copies SDL makes of the mouse are skipped.
    case SDL_FINGERDOWN:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && !pe.handled)
        Begin(Pointer::Finger, e.tfinger.fingerId, e.tfinger.windowID);
      break;
    case SDL_FINGERMOTION:
      if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        Move(e.tfinger.dx * view_.x, e.tfinger.dy * view_.y);
      break;
    case SDL_FINGERUP:
      if (pointer_ == Pointer::Finger && e.tfinger.fingerId == finger_ && e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        End();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 > 0 && e.window.data2 > 0)
        view_ = {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        End();  // the release may never come
      break;
    default:
      break;
  }
}

void DragRecognizer::Step(float gameDelta) {
  const Vector2 delta = pending_;
  pending_ = {};
  if (!TouchActive()) return;
  Deliver(delta);
  if (gameDelta > 0) Deliver(keys_.Direction() * gameDelta);
}

void DragRecognizer::Deliver(Vector2 delta) {
  if (delta == Vector2{}) return;
  // Index loop over the live list: a Translate may attach new components (they wait a frame).
  const auto& all = translations_;
  for (size_t i = 0, n = all.size(); i < n && i < all.size(); ++i) {
    ManualTranslate2D* m = all[i];
    if (!m->IsActiveAndEnabled()) continue;
    CallHook(*m, "Translate", [&] { m->Translate(delta); });
  }
}

}  // namespace engine
