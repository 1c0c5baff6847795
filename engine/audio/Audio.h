#pragma once
// Audio: the current audio device of the program. Install picks it from the setting
// "audio.device" ("auto", "sdl", "simulated"; headless runs are always simulated) and advances it
// in the audio step of the engine's frame. When no sound card opens the simulated device stands
// in (one warning); the game never stops for lack of sound. Audio sources, listeners and clips use Device().
#include <memory>
#include <string_view>

#include "engine/audio/AudioDevice.h"

namespace engine {

class Engine;

class Audio {
 public:
  // The installed device; a simulated one is made on first use when none was installed.
  static AudioDevice& Device();
  static AudioDevice* Current();
  // Replaces the device; voices of the old one end with it.
  static void SetDevice(std::unique_ptr<AudioDevice> device);
  // Opens a device for a choice ("auto", "sdl", "simulated"); falls back to the simulated
  // device with one warning.
  static std::unique_ptr<AudioDevice> Open(std::string_view choice);
  // Opens the device for this run; the engine's frame then advances it (Step). Returns the
  // kind that was opened.
  static AudioDeviceKind Install(Engine& engine, bool headless);
  // The frame's audio step, called by the engine: retires ended voices when the device was
  // installed into `engine`.
  static void Step(const Engine& engine);
  // An engine that goes is stepped no more.
  static void Forget(const Engine& engine);
  // Closes the device (end of the program).
  static void Shutdown();
};

}  // namespace engine
