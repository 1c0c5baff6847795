#pragma once
// AudioListener: where the game hears from (its object's position). There is one per engine
// (kept in its sound module): a second active listener is reported and ignored. The sound
// system keeps it on its own object.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class AudioListener : public Behaviour {
  ENGINE_COMPONENT(AudioListener)

 public:
  AudioListener() = default;
  AudioListener(const AudioListener& o) : Behaviour(o) {}
  ~AudioListener() override;

  // The current engine's listener in use (the first one enabled), or nullptr.
  static AudioListener* Current();
  Vector3 Position() const { return GetTransform().Position(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
