#pragma once
// PlatformEvents: the raw SDL events of the frame, raised by the window driver during the input
// step (or injected by tests headless). Input, widgets and the window itself subscribe; a
// subscriber that consumes an event (a widget took the press) marks it handled.
#include <SDL2/SDL_events.h>

#include "engine/core/Event.h"

namespace engine {

struct PlatformEvent {
  const SDL_Event& sdl;
  bool handled = false;  // set by a subscriber that consumed it (later subscribers may skip it)
};

class PlatformEvents {
 public:
  static Event<PlatformEvent&>& Sdl() {
    static Event<PlatformEvent&> event;
    return event;
  }
  // Raises one event to every subscriber in subscription order; true when one handled it.
  static bool Dispatch(const SDL_Event& e) {
    PlatformEvent pe{e};
    Sdl().Raise(pe);
    return pe.handled;
  }
};

}  // namespace engine
