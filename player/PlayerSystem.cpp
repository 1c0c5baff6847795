#include "player/PlayerSystem.h"

#include "engine/asset/ComponentRegistry.h"

namespace reef {

ENGINE_REGISTER_COMPONENT(PlayerSystem, t) {}

}  // namespace reef
