/*
 * Keeps the engine's listeners in the order they were enabled, the front one being in use.
 * OnEnable appends; OnDisable and the destructor remove, so when the front one goes the next takes
 * over.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

AudioListener::~AudioListener() {
  // SoundIfMade keeps teardown from creating a sound module; erasing a listener that OnDisable
  // already removed does nothing.
  if (Audio* audio = GetEngine().SoundIfMade()) std::erase(audio->Listeners(), this);
}

AudioListener* AudioListener::Current() {
  Engine* engine = Engine::Current();
  Audio* audio = engine ? engine->SoundIfMade() : nullptr;
  return audio && !audio->Listeners().empty() ? audio->Listeners().front() : nullptr;
}

void AudioListener::OnEnable() {
  auto& listeners = GetEngine().Sound().Listeners();
  if (!listeners.empty() && listeners.front() != this)
    Log::Warning("audio: more than one audio listener ('{}' and '{}'); '{}' is used",
                 listeners.front()->GetGameObject().Name(), GetGameObject().Name(),
                 listeners.front()->GetGameObject().Name());
  // A listener already in the list keeps its place and gets no second entry.
  if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) listeners.push_back(this);
}

void AudioListener::OnDisable() {
  if (Audio* audio = GetEngine().SoundIfMade()) std::erase(audio->Listeners(), this);
}

ENGINE_REGISTER_COMPONENT(AudioListener, t) {}
}  // namespace engine
