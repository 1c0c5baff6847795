#pragma once
// PlatformEvents: one engine's raw SDL events of the frame, raised by the window driver during
// the input step (or injected by tests headless). Reached as engine.Events() (GetEngine().Events()
// in a component). An event goes first to the widgets; only when no widget took it (marked it
// handled) to the drag recognizer; then to every subscriber of Sdl(), which sees `handled`.
#include <SDL2/SDL_events.h>

#include "engine/core/Event.h"

namespace engine {

class Engine;

struct PlatformEvent {
  const SDL_Event& sdl;
  bool handled = false;  // set by a widget that consumed it (a press it took)
};

class PlatformEvents {
 public:
  explicit PlatformEvents(Engine&) {}
  PlatformEvents(const PlatformEvents&) = delete;
  PlatformEvents& operator=(const PlatformEvents&) = delete;

  // The widget toolkit's pointer routing (UIInput).
  Event<PlatformEvent&>& WidgetStage() { return widgets_; }
  // The drag recognizer: only events no widget took.
  Event<PlatformEvent&>& DragStage() { return drags_; }
  // Every other listener (game code, the demo), in subscription order.
  Event<PlatformEvent&>& Sdl() { return listeners_; }

  // Raises one event through the stages; true when a widget handled it.
  bool Dispatch(const SDL_Event& e) {
    PlatformEvent pe{e};
    widgets_.Raise(pe);
    if (!pe.handled) drags_.Raise(pe);
    listeners_.Raise(pe);
    return pe.handled;
  }

 private:
  Event<PlatformEvent&> widgets_;
  Event<PlatformEvent&> drags_;
  Event<PlatformEvent&> listeners_;
};

}  // namespace engine
