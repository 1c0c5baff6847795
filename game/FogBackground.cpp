/*
 * Copies the fog colour to the camera on the same object in LateUpdate, with alpha forced to 1;
 * without a camera it does nothing.
 */
#include "game/FogBackground.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"

namespace reef {

void FogBackground::LateUpdate() {
  if (auto* camera = GetComponent<engine::Camera>()) {
    engine::Color c = engine::RenderSettings::FogColor();
    c.a = 1;
    camera->SetBackgroundColor(c);
  }
}

ENGINE_REGISTER_COMPONENT(FogBackground, t) {}

}  // namespace reef
