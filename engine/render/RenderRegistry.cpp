/*
 * Ties the registry to its engine's module slot and pairs the raw device pointer with a weak token
 * that Device() tests first.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"

namespace engine {

RenderRegistry& Engine::Rendering() { return Module<RenderRegistry>(Slot::Rendering); }
RenderRegistry* Engine::RenderingIfMade() const { return IfMade<RenderRegistry>(Slot::Rendering); }

RenderRegistry::RenderRegistry(Engine&) {}

// Defined here because deleting the unique_ptr's RenderPipeline needs the complete type.
RenderRegistry::~RenderRegistry() = default;

Camera* RenderRegistry::MainCamera() const {
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->IsRendering()) continue;
    if (c->GetGameObject().CompareTag("MainCamera")) return c;
    // Only a fallback: a tagged rendering camera later in the list still wins.
    if (!first) first = c;
  }
  return first;
}

void RenderRegistry::SetDevice(RenderDevice* device) {
  device_ = device;
  // An empty token counts as expired, so Device() gives nullptr after SetDevice(nullptr).
  lifetime_ = device ? device->Lifetime() : std::weak_ptr<void>{};
}

}  // namespace engine
