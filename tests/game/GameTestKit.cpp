/*
 * Sets the collision layers, in the order of the Layer enum, and the pairs that ignore each other,
 * then installs physics and tweens.
 */
#include "GameTestKit.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenRunner.h"

namespace gametest {

void InstallModules(engine::Engine& eng) {
  engine::Settings& s = engine::Settings::Get();
  s.Set("physics.layers", {"Default", "Player", "Sensor", "Obstacle", "Pickup", "Bounds"});
  s.Set("physics.ignore", nlohmann::json::parse(R"([["Sensor","Pickup"],["Sensor","Bounds"]])"));
  engine::PhysicsWorld::Install(eng);
  engine::TweenRunner::Install(eng);
}

}  // namespace gametest
