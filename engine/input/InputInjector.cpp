/*
 * Builds SDL events by hand and dispatches them synchronously through the engine's PlatformEvents.
 * Pointer calls share at_ and held_, from which MoveTo derives the relative motion and button
 * state that a real mouse would report; presses, clicks and drags are built on it. Key and text
 * calls keep no state, so a caller of KeyDown must send the matching KeyUp.
 */
#include "engine/input/InputInjector.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/platform/PlatformEvents.h"

namespace engine {

namespace {

bool Same(SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; }

// The US layout, for the keys a test or the bot presses when SDL knows no keyboard.
SDL_Scancode DefaultScancode(SDL_Keycode key) {
  // Keys without a character, such as the arrows, carry their scancode in the symbol under this
  // mask.
  if (key & SDLK_SCANCODE_MASK) return static_cast<SDL_Scancode>(key & ~SDLK_SCANCODE_MASK);
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - SDLK_a));
  // Zero is handled apart because its scancode follows 9, while its symbol precedes 1.
  if (key >= SDLK_1 && key <= SDLK_9) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - SDLK_1));
  switch (key) {
    case SDLK_0: return SDL_SCANCODE_0;
    case SDLK_RETURN: return SDL_SCANCODE_RETURN;
    case SDLK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    case SDLK_BACKSPACE: return SDL_SCANCODE_BACKSPACE;
    case SDLK_TAB: return SDL_SCANCODE_TAB;
    case SDLK_SPACE: return SDL_SCANCODE_SPACE;
    case SDLK_DELETE: return SDL_SCANCODE_DELETE;
    case SDLK_MINUS: return SDL_SCANCODE_MINUS;
    case SDLK_EQUALS: return SDL_SCANCODE_EQUALS;
    case SDLK_PERIOD: return SDL_SCANCODE_PERIOD;
    case SDLK_COMMA: return SDL_SCANCODE_COMMA;
    case SDLK_SLASH: return SDL_SCANCODE_SLASH;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

}  // namespace

bool InputInjector::Send(const SDL_Event& e) { return engine_.Events().Dispatch(e); }

bool InputInjector::MoveTo(SDL_Point p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = p.x;
  e.motion.y = p.y;
  e.motion.xrel = p.x - at_.x;
  e.motion.yrel = p.y - at_.y;
  e.motion.state = held_ ? SDL_BUTTON_LMASK : 0;
  // Updated before sending, so a handler that asks Pointer() already sees the new place. From
  // (10,10) to (30,5) the event carries 20 and -5.
  at_ = p;
  return Send(e);
}

bool InputInjector::Press(SDL_Point p) { return Button(p, true); }

bool InputInjector::Release(SDL_Point p) { return Button(p, false); }

// The left button going down or up at `p`, the pointer moved there first if it is elsewhere.
bool InputInjector::Button(SDL_Point p, bool down) {
  // This move still carries the old held_: a press is approached with the button up, a release
  // with it down.
  if (!Same(p, at_)) MoveTo(p);
  // The zeroed window id names no SDL window, so a drag begun here keeps the recognizer's current
  // view size.
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = p.x;
  e.button.y = p.y;
  held_ = down;
  return Send(e);
}

bool InputInjector::Click(SDL_Point p) {
  MoveTo(p);  // hovering first, as a hand does
  const bool taken = Press(p);
  Release(p);
  return taken;
}

void InputInjector::Drag(SDL_Point from, SDL_Point to, int steps, const std::function<void()>& between) {
  MoveTo(from);
  Press(from);
  // At least one step, which also keeps the division below from dividing by zero.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    // Computed from the start point and multiplied before dividing, so rounding does not build up:
    // 0 to 100 in 3 steps gives 33, 66, 100, ending exactly on `to`.
    MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    if (between) between();
  }
  Release(to);
}

SDL_Scancode InputInjector::ScancodeOf(SDL_Keycode key) {
  // SDL's current layout is asked first; the fixed table serves when it has no answer.
  const SDL_Scancode known = SDL_GetScancodeFromKey(key);
  return known != SDL_SCANCODE_UNKNOWN ? known : DefaultScancode(key);
}

bool InputInjector::KeyDown(SDL_Keycode key, bool repeat) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = ScancodeOf(key);
  return Send(e);
}

void InputInjector::KeyUp(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = ScancodeOf(key);
  Send(e);
}

bool InputInjector::Key(SDL_Keycode key) {
  const bool taken = KeyDown(key);
  KeyUp(key);
  return taken;
}

void InputInjector::Text(std::string_view utf8) {
  constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
  while (!utf8.empty()) {
    // If a three-byte character starts at byte 30 of a longer text, the cut at 31 falls inside it
    // and moves back to 30.
    std::size_t n = std::min(utf8.size(), kRoom);
    // Back off to the start of a character: continuation bytes are 10xxxxxx.
    while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    // A zero length would remove nothing and loop forever.
    if (n == 0) n = std::min(utf8.size(), kRoom);  // not UTF-8: sent as it is
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, utf8.data(), n);
    e.text.text[n] = '\0';
    Send(e);
    utf8.remove_prefix(n);
  }
}

}  // namespace engine
