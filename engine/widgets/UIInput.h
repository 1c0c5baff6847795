#pragma once
// UIInput: routes the pointer (left mouse button or first finger) to widgets. A press goes to
// the top-most interactive widget under the pointer, by panel depth then widget depth, across
// every UIRoot; the press event is then marked handled so the drag recognizer starts no drag.
// Moves while pressed are drags for the pressed object's dragging component (or the nearest one
// above it, such as a scroll view); a release over the pressed widget without a drag is a click.
// A press on no interactive widget is left alone and reaches the game's drag recognizer.
// Each engine's WidgetSystem owns one.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/platform/PlatformEvents.h"

namespace engine {

class PlatformEvents;
class UIWidget;
class UIInteractive;
class UIRoot;

class UIInput {
 public:
  // Routes the widget stage of `events` to `roots` (its engine's WidgetSystem makes it).
  UIInput(PlatformEvents& events, const std::vector<UIRoot*>& roots);
  UIInput(const UIInput&) = delete;
  UIInput& operator=(const UIInput&) = delete;
  ~UIInput();

  // Called by widgets and interactive components as they go (every live router forgets them).
  static void Forget(const UIWidget* widget);
  static void Forget(const UIInteractive* component);

  // Handles one platform event (the subscription calls it; tests may too).
  void OnEvent(PlatformEvent& e);

  UIWidget* Pressed() const { return pressed_; }
  UIWidget* Hovered() const { return hovered_; }
  bool Dragging() const { return dragging_; }
  // Movement (interface units) that still counts as a click, not a drag.
  static constexpr float kClickSlop = 8.0f;

 private:
  enum class Pointer { None, Mouse, Finger };
  // The root and top-most interactive widget under a point in window coordinates.
  UIWidget* HitAt(Vector2 window, std::uint32_t windowId, Vector2* uiPoint, UIRoot** root);
  Vector2 ToPixels(Vector2 window, std::uint32_t windowId, const UIRoot& root) const;
  bool Press(Vector2 window, std::uint32_t windowId);
  void Move(Vector2 window, std::uint32_t windowId);
  void Release(Vector2 window, std::uint32_t windowId);
  void Hover(Vector2 window, std::uint32_t windowId);
  void Interactives(UIWidget* widget, std::vector<UIInteractive*>& out) const;

  const std::vector<UIRoot*>& roots_;
  Subscription listening_;  // the widget stage of the engine's platform events
  Pointer pointer_ = Pointer::None;
  std::int64_t finger_ = 0;
  UIWidget* pressed_ = nullptr;
  UIRoot* pressedRoot_ = nullptr;
  UIInteractive* dragTarget_ = nullptr;
  UIWidget* hovered_ = nullptr;
  Vector2 lastPoint_{};
  Vector2 travelled_{};
  bool dragging_ = false;
  std::vector<UIInteractive*> scratch_;
};

}  // namespace engine
