#pragma once
// InputInjector: a hand on one engine's input, sent as the platform's own SDL events through its
// PlatformEvents: pointer moves, presses, clicks and drags in output pixels, keys with symbol and
// scancode, typed text. The bot and the tour play through it; the tests drive the game with it.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_rect.h>

#include <functional>
#include <string_view>

union SDL_Event;

namespace engine {

class Engine;

class InputInjector {
 public:
  explicit InputInjector(Engine& engine) : engine_(engine) {}

  // The pointer. Each returns true when a widget took the event (a press it handled).
  // A move carries its distance from the last point (what the drag recognizer reads) and the
  // held button; a press or a release moves the pointer there first when it is elsewhere.
  bool MoveTo(SDL_Point p);
  bool Press(SDL_Point p);
  bool Release(SDL_Point p);
  bool Release() { return Release(at_); }
  // Move, press and release at one point: true when a widget took the press.
  bool Click(SDL_Point p);
  // Press at `from`, `steps` equal moves to `to` with `between` after each (a frame, say), release.
  void Drag(SDL_Point from, SDL_Point to, int steps, const std::function<void()>& between = {});
  SDL_Point Pointer() const { return at_; }
  bool Held() const { return held_; }

  // Keys: the scancode is the one the keyboard's layout gives the symbol (the US layout's when
  // no keyboard is known, as headless). True when a widget or a panel took the key down.
  bool KeyDown(SDL_Keycode key, bool repeat = false);
  void KeyUp(SDL_Keycode key);
  bool Key(SDL_Keycode key);  // down then up
  static SDL_Scancode ScancodeOf(SDL_Keycode key);

  // Typed text (UTF-8), as the platform's text input sends it: pieces that fit an event, never
  // splitting a character.
  void Text(std::string_view utf8);

  // Any other event, through the same stages.
  bool Send(const SDL_Event& e);

 private:
  bool Button(SDL_Point p, bool down);

  Engine& engine_;
  SDL_Point at_{0, 0};
  bool held_ = false;
};

}  // namespace engine
