#pragma once
// SimulatedAudioDevice: the audio device of headless runs and tests, and the stand-in when no
// sound card opens. Voices produce no sound; their clip position advances with real time, stands
// still while paused, and a one-shot ends after its clip's length.
#include "engine/audio/AudioDevice.h"

namespace engine {

class SimulatedAudioDevice final : public AudioDevice {
 public:
  AudioDeviceKind Kind() const override { return AudioDeviceKind::Simulated; }
};

}  // namespace engine
