/*
 * Finds the current engine's lighting for the static getters and setters, with fallback values for
 * reads without an engine.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

SceneLighting* RenderSettings::Current() {
  Engine* e = Engine::Current();
  return e ? &e->Rendering().Lighting() : nullptr;
}

const SceneLighting& RenderSettings::Get() {
  // Static, so the returned reference outlives the call.
  static const SceneLighting defaults;
  const SceneLighting* l = Current();
  return l ? *l : defaults;
}

}  // namespace engine
