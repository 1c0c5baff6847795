#include "engine/audio/Audio.h"

#include <string>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/SimulatedAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {
namespace {
std::unique_ptr<AudioDevice>& Slot() {
  static std::unique_ptr<AudioDevice> device;
  return device;
}
// The engine the device was last installed into: the one whose frame advances it.
const Engine*& Stepper() {
  static const Engine* engine = nullptr;
  return engine;
}
}  // namespace

AudioDevice& Audio::Device() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<SimulatedAudioDevice>();
  return *slot;
}

AudioDevice* Audio::Current() { return Slot().get(); }

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  auto& slot = Slot();
  slot.reset();  // the old device closes before a new one opens the sound card
  slot = std::move(device);
}

std::unique_ptr<AudioDevice> Audio::Open(std::string_view choice) {
  if (choice == "simulated") return std::make_unique<SimulatedAudioDevice>();
  if (choice != "auto" && choice != "sdl")
    Log::Warning("audio: unknown audio.device '{}' (auto, sdl or simulated); using auto", choice);
  std::string error;
  if (auto device = SdlAudioDevice::Open(error)) return device;
  Log::Warning("audio: no audio device opens ({}); sound is simulated", error);
  return std::make_unique<SimulatedAudioDevice>();
}

AudioDeviceKind Audio::Install(Engine& engine, bool headless) {
  const std::string choice = headless ? "simulated" : Settings::Get().String("audio.device", "auto");
  SetDevice(nullptr);
  SetDevice(Open(choice));
  Log::Info("audio: {} device", Device().KindName());
  // The step runs at the end of the frame (before present) so that the voices the game started, paused or stopped
  // this frame are settled. It only retires ended voices: positions are taken from the frame's
  // real clock whenever a source asks, so what the game polls does not depend on where it runs.
  Stepper() = &engine;
  return Device().Kind();
}

void Audio::Step(const Engine& engine) {
  if (Stepper() != &engine) return;
  if (AudioDevice* device = Audio::Current()) device->Update();
}

void Audio::Forget(const Engine& engine) {
  if (Stepper() == &engine) Stepper() = nullptr;
}

void Audio::Shutdown() {
  Stepper() = nullptr;
  SetDevice(nullptr);
}

}  // namespace engine
