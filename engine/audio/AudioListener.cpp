/*
 * Keeps the enabled listeners in the order they were enabled and uses the front one. When that one
 * is disabled or destroyed, the next in line takes over without further calls.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace engine {

std::vector<AudioListener*>& AudioListener::Enabled() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}

// The list holds raw pointers, so a listener must leave it before its memory goes.
AudioListener::~AudioListener() { std::erase(Enabled(), this); }

AudioListener* AudioListener::Current() { return Enabled().empty() ? nullptr : Enabled().front(); }

void AudioListener::OnEnable() {
  auto& listeners = Enabled();
  if (!listeners.empty())
    Log::Warning("audio: more than one audio listener ('{}' and '{}'); '{}' is used",
                 listeners.front()->GetGameObject().Name(), GetGameObject().Name(),
                 listeners.front()->GetGameObject().Name());
  // Guards against a double entry if OnEnable runs twice.
  if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) listeners.push_back(this);
}

void AudioListener::OnDisable() { std::erase(Enabled(), this); }

ENGINE_REGISTER_COMPONENT(AudioListener, t) {}
}  // namespace engine
