#pragma once
// The crash and pickup effects: a fresh copy of an effect template at a world position with no
// rotation, loaded synchronously through the resource system. The copies remove themselves when
// their particles have died.
#include <string>

#include "engine/core/Math.h"

namespace reef {

// Nothing when the resource system or the template is missing (logged).
void SpawnEffect(const std::string& path, engine::Vector3 worldPosition);

}  // namespace reef
