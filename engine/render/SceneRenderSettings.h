#pragma once
// SceneRenderSettings: a scene's lighting and fog as a component of its template. When it is
// enabled it puts its values into its engine's lighting (which the render pipeline reads); the game
// may change them afterwards through RenderSettings (the fog colour during a run).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class SceneRenderSettings : public Behaviour {
  ENGINE_COMPONENT(SceneRenderSettings)

 public:
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight{0.4f, 0.4f, 0.4f, 1};
  Vector3 lightDirection{0.3f, -1.0f, 0.5f};
  Color lightColor{0.7f, 0.7f, 0.7f, 1};

  void OnEnable() override { Apply(); }
  // Puts the values into the engine's lighting now.
  void Apply() const;
};

}  // namespace engine
