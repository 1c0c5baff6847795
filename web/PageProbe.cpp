// What the browser test reads of the running game (development builds of the page only): the
// steered fish's position and the profile's best time and points, called from the page's JavaScript.
#include <emscripten.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/ManualTranslate2D.h"
#include "player/PlayerSystem.h"

namespace {

engine::Scene* CurrentScene() {
  engine::Engine* engine = engine::Engine::Current();
  return engine ? &engine->GetScene() : nullptr;
}

}  // namespace

// The world position along axis 0, 1 or 2 of what the drags steer (the fish's rig); NaN when
// nothing is steered.
extern "C" EMSCRIPTEN_KEEPALIVE double reef_probe_fish(int axis) {
  engine::Scene* scene = CurrentScene();
  auto* steered = scene ? scene->FindObjectOfType<engine::ManualTranslate2D>() : nullptr;
  if (!steered || axis < 0 || axis > 2) return NAN;
  const engine::Vector3 p = steered->GetTransform().Position();
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// 0: the best time in seconds, 1: the points; -1 before the profile is loaded.
extern "C" EMSCRIPTEN_KEEPALIVE int reef_probe_profile(int what) {
  engine::Scene* scene = CurrentScene();
  reef::PlayerSystem* player = scene ? scene->FindObjectOfType<reef::PlayerSystem>() : nullptr;
  if (!player) return -1;
  return what == 0 ? player->BestScore() : player->Point();
}
