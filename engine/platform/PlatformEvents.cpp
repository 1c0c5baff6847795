/*
 * Fetches the engine's event hub from its Events module slot.
 */
#include "engine/platform/PlatformEvents.h"

#include "engine/core/Engine.h"

namespace engine {

PlatformEvents& Engine::Events() { return Module<PlatformEvents>(Slot::Events); }

}  // namespace engine
