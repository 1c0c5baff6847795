/*
 * Registers the blur's iterations through its setter, so loaded values clamp to 1..6.
 */
#include "engine/render/BlurEffect.h"

#include "engine/asset/ComponentRegistry.h"

namespace engine {
ENGINE_REGISTER_COMPONENT(BlurEffect, t) {
  t.Property("iterations", &BlurEffect::Iterations, &BlurEffect::SetIterations);
}
}  // namespace engine
