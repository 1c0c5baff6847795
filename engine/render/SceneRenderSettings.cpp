/*
 * Copies a scene component's lighting and fog values into its engine's shared SceneLighting and
 * registers its fields by name. Later changes made there do not flow back into the component, so
 * enabling it again overwrites them.
 */
#include "engine/render/SceneRenderSettings.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void SceneRenderSettings::Apply() const {
  SceneLighting& l = GetEngine().Rendering().Lighting();
  l.fog = fog;
  l.fogColor = fogColor;
  l.fogStart = fogStartDistance;
  l.fogEnd = fogEndDistance;
  l.ambient = ambientLight;
  // Only the copy is normalised; the field keeps its length, so (0, -2, 0) arrives as (0, -1, 0).
  l.lightDirection = lightDirection.Normalized();
  l.lightColor = lightColor;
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
