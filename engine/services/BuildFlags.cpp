/*
 * Asks the settings anew on each call and keeps no copy of either flag.
 */
#include "engine/services/BuildFlags.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

bool BuildFlags::Development() { return Settings::Get().Value<bool>("development", Log::DevelopmentBuild()); }

bool BuildFlags::Editor() { return Settings::Get().Value<bool>("editor", false); }

}  // namespace engine
