#include "ui/UISystem.h"

#include "engine/asset/ComponentRegistry.h"

namespace reef {

ENGINE_REGISTER_COMPONENT(UISystem, t) {}

}  // namespace reef
