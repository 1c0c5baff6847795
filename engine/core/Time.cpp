/*
 * Reads go to the current engine's clock, or to a constant stand-by clock when there is no engine.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

const Clock& Time::Now() {
  static const Clock stopped;
  const Engine* e = Engine::Current();
  return e ? e->GetClock() : stopped;
}

void Time::SetTimeScale(float scale) {
  if (Engine* e = Engine::Current()) e->GetClock().SetTimeScale(scale);
}

}  // namespace engine
