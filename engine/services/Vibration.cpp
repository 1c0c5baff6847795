/*
 * Finds a controller on demand and keeps it open between calls, in state that Vibrate and Shutdown
 * share. The first Vibrate starts SDL's controller support, and a failed start is remembered so
 * that it is not tried again.
 */
#include "engine/services/Vibration.h"

#include <SDL2/SDL.h>

namespace engine {
namespace {
struct State {
  bool initialised = false;
  bool unavailable = false;
  SDL_GameController* controller = nullptr;
};
State& S() {
  static State state;
  return state;
}

SDL_GameController* Controller() {
  State& s = S();
  if (s.controller && SDL_GameControllerGetAttached(s.controller)) return s.controller;
  if (s.controller) {
    SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
  }
  if (!s.initialised) {
    if (s.unavailable) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      s.unavailable = true;  // no controller support here: vibration stays a no-op
      return nullptr;
    }
    s.initialised = true;
  }
  for (int i = 0; i < SDL_NumJoysticks() && !s.controller; ++i)
    if (SDL_IsGameController(i)) s.controller = SDL_GameControllerOpen(i);
  return s.controller;
}
}  // namespace

bool Vibration::Vibrate() {
  SDL_GameController* c = Controller();
  return c && SDL_GameControllerRumble(c, 0xC000, 0xC000, kMilliseconds) == 0;
}

void Vibration::Shutdown() {
  State& s = S();
  // The controller is closed while its subsystem is still up. Clearing both fields lets a later
  // Vibrate start over.
  if (s.controller) SDL_GameControllerClose(s.controller);
  s.controller = nullptr;
  if (s.initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.initialised = false;
}

}  // namespace engine
