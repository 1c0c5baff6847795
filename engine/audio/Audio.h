#pragma once
// Audio: an engine's sound module (Engine::Sound()): its audio device and its audio listeners.
// Install picks the device from the setting "audio.device" ("auto", "sdl", "simulated"; headless
// runs are always simulated) and the engine's frame advances it in its audio step. When no sound
// card opens the simulated device stands in (one warning); the game never stops for lack of
// sound. Audio sources, listeners and clips reach the device of their engine.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class AudioListener;
class Engine;

class Audio {
 public:
  explicit Audio(Engine&) {}
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  // The device installed into this engine, or nullptr (nothing is opened by asking).
  AudioDevice* Output() const { return device_.get(); }
  // Replaces the device; voices of the old one end with it.
  void SetOutput(std::unique_ptr<AudioDevice> device);
  // The frame's audio step, called by the engine: retires ended voices.
  void Step();

  // The listeners enabled in this engine, first enabled first (AudioListener keeps it).
  std::vector<AudioListener*>& Listeners() { return listeners_; }

  // The current engine's device (see Engine::Current); a program fault when none was installed.
  static AudioDevice& Device();
  // The current engine's device, or nullptr when there is no engine or no device.
  static AudioDevice* Current();
  // Opens a device for a choice ("auto", "sdl", "simulated"); falls back to the simulated
  // device with one warning.
  static std::unique_ptr<AudioDevice> Open(std::string_view choice);
  // Opens the device of `engine` for this run; its frame then advances it (Step). Returns the
  // kind that was opened.
  static AudioDeviceKind Install(Engine& engine, bool headless);
  // Closes the current engine's device, if it has one (its voices end); the device also
  // closes with its engine.
  static void Shutdown();

 private:
  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioListener*> listeners_;
};

}  // namespace engine
