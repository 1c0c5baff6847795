#pragma once
// DragRecognizer: turns one finger (the left mouse button, or the first SDL touch finger) into
// one drag delta per frame, scaled from window coordinates to the reference resolution (by its
// height), x to the right and y up. It reads the platform events of the frame that no widget
// took (the drag stage of PlatformEvents). Step() hands the frame's delta, then the keys' and
// the stick's (Keys), to every active, enabled ManualTranslate2D of its engine while a TouchInput
// of its engine is active. Each engine owns one (Engine::Drags).
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/KeyStickDrag.h"
#include "engine/platform/PlatformEvents.h"

namespace engine {

class Engine;
class ManualTranslate2D;
class PlatformEvents;
class TouchInput;

class DragRecognizer {
 public:
  // Reference resolution from "input.referenceWidth" / "input.referenceHeight" (1280 × 720),
  // view size from "window.width" / "window.height" until a window tells its own.
  explicit DragRecognizer(Engine& engine);
  DragRecognizer(const DragRecognizer&) = delete;
  DragRecognizer& operator=(const DragRecognizer&) = delete;

  void SetReferenceResolution(Vector2 size) { reference_ = size; }
  Vector2 ReferenceResolution() const { return reference_; }
  // The view in window coordinates, used when an event's window cannot be asked (headless).
  void SetViewSize(Vector2 size) { view_ = size; }
  Vector2 ViewSize() const { return view_; }

  bool Dragging() const { return pointer_ != Pointer::None; }
  // The delta gathered so far this frame, in reference pixels.
  Vector2 PendingDelta() const { return pending_; }

  // The keyboard and the stick as drag sources (off until turned on).
  KeyStickDrag& Keys() { return keys_; }
  const KeyStickDrag& Keys() const { return keys_; }

  // The frame's input step: delivers the gathered pointer delta, then the held keys' and
  // stick's over `gameDelta` seconds (each when it is not zero), and starts the next frame.
  // Deltas gathered while touch input is off are dropped.
  void Step(float gameDelta);

  bool Installed() const { return installed_; }
  // True when some touch input component of this engine is active and enabled.
  bool TouchActive() const;
  // This engine's translation components, in the order they were attached (delivery order).
  const std::vector<ManualTranslate2D*>& Translations() const { return translations_; }

 private:
  friend class Input;
  void Deliver(Vector2 delta);
  friend class ManualTranslate2D;
  friend class TouchInput;
  enum class Pointer { None, Mouse, Finger };
  void OnEvent(PlatformEvent& e);
  void Begin(Pointer pointer, std::int64_t finger, std::uint32_t windowId);
  void Move(float dx, float dy);  // window coordinates, y down
  void End() { pointer_ = Pointer::None; }
  float Scale() const;

  Vector2 reference_{1280, 720};
  Vector2 view_{1280, 720};
  Pointer pointer_ = Pointer::None;
  std::int64_t finger_ = 0;
  Vector2 pending_{};
  KeyStickDrag keys_;
  Subscription listening_;  // the drag stage of the engine's platform events
  bool installed_ = false;  // stepped by the engine's frame (Input::Install)
  std::vector<TouchInput*> touches_;
  std::vector<ManualTranslate2D*> translations_;
};

}  // namespace engine
