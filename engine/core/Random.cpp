/*
 * Holds the one shared stream, created with a fixed seed on first use.
 */
#include "engine/core/Random.h"

namespace engine {

RandomStream& Random::Shared() {
  static RandomStream stream{0x5EEDF15ull};
  return stream;
}

}  // namespace engine
