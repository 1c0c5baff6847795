#include "engine/render/SceneRenderSettings.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void SceneRenderSettings::Apply() const {
  RenderSettings::SetFog(fog);
  RenderSettings::SetFogColor(fogColor);
  RenderSettings::SetFogStartDistance(fogStartDistance);
  RenderSettings::SetFogEndDistance(fogEndDistance);
  RenderSettings::SetAmbientLight(ambientLight);
  RenderSettings::SetLightDirection(lightDirection);
  RenderSettings::SetLightColor(lightColor);
}

ENGINE_REGISTER_COMPONENT(SceneRenderSettings, t) {
  t.Field("fog", &SceneRenderSettings::fog);
  t.Field("fogColor", &SceneRenderSettings::fogColor);
  t.Field("fogStartDistance", &SceneRenderSettings::fogStartDistance);
  t.Field("fogEndDistance", &SceneRenderSettings::fogEndDistance);
  t.Field("ambientLight", &SceneRenderSettings::ambientLight);
  t.Field("lightDirection", &SceneRenderSettings::lightDirection);
  t.Field("lightColor", &SceneRenderSettings::lightColor);
}

}  // namespace engine
