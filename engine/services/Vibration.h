#pragma once
// Vibration: the device's short vibration. On the desktop it is a short rumble on the first
// attached game controller; without one it does nothing.
namespace engine {

class Vibration {
 public:
  static constexpr unsigned kMilliseconds = 200;
  // True when a controller rumbled.
  static bool Vibrate();
  // Closes the controller (end of the program).
  static void Shutdown();
};

}  // namespace engine
