#pragma once
// DisplaySettings: the frame rate the game asks for and whether the screen may sleep. The game
// sets them at start; the window driver reads them and follows Changed().
#include "engine/core/Event.h"

namespace engine {

class DisplaySettings {
 public:
  // Frames per second; 0 means as fast as the display allows. The setting
  // "window.targetFrameRate", when given, is the player's choice and wins; otherwise what the
  // game asked for with SetTargetFrameRate (0 or less: as fast as the display allows), else 60.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  // True: the screen never dims or sleeps while the game runs. Until set, false (the system's
  // own timeout).
  static bool ScreenNeverSleeps();
  static void SetScreenNeverSleeps(bool never);
  // Raised after either value changes.
  static Event<>& Changed();
  // Back to the values of a fresh start (tests).
  static void Reset();
};

}  // namespace engine
