/*
 * Availability is set before the one-frame wait, so it already shows meanwhile.
 */
#include "framework/gmISystem.h"

namespace reef {

engine::Task gmISystem::SysRestore() {
  isAvailable = true;
  co_await engine::NextFrame{};
}

}  // namespace reef
