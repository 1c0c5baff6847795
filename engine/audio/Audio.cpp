#include "engine/audio/Audio.h"

#include <stdexcept>
#include <string>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/audio/SimulatedAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

Audio& Engine::Sound() { return Module<Audio>(Slot::Audio); }
Audio* Engine::SoundIfMade() const { return IfMade<Audio>(Slot::Audio); }

Audio::~Audio() = default;

void Audio::SetOutput(std::unique_ptr<AudioDevice> device) {
  device_.reset();  // the old device closes before a new one opens the sound card
  device_ = std::move(device);
}

void Audio::Step() {
  if (device_) device_->Update();
}

AudioDevice& Audio::Device() {
  AudioDevice* device = Current();
  if (!device) throw std::logic_error("audio: no audio device is installed in the current engine");
  return *device;
}

AudioDevice* Audio::Current() {
  Engine* engine = Engine::Current();
  Audio* audio = engine ? engine->SoundIfMade() : nullptr;
  return audio ? audio->Output() : nullptr;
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
  Audio& audio = engine.Sound();
  audio.SetOutput(nullptr);
  audio.SetOutput(Open(choice));
  Log::Info("audio: {} device", audio.Output()->KindName());
  // The step runs at the end of the frame (before present) so that the voices the game started, paused or stopped
  // this frame are settled. It only retires ended voices: positions are taken from the frame's
  // real clock whenever a source asks, so what the game polls does not depend on where it runs.
  return audio.Output()->Kind();
}

void Audio::Shutdown() {
  Engine* engine = Engine::Current();
  if (Audio* audio = engine ? engine->SoundIfMade() : nullptr) audio->SetOutput(nullptr);
}

}  // namespace engine
