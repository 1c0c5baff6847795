/*
 * Registers the engine's modules on one engine, either the full set or the simulation alone, and
 * closes audio and vibration at the end.
 */
#include "app/EngineModules.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderPipeline.h"
#include "engine/services/Vibration.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"

namespace reef::app {

void InstallEngineModules(engine::Engine& engine, engine::RenderDevice& device, bool headless) {
  engine::PhysicsWorld::Install(engine);
  engine::TweenRunner::Install(engine);
  engine::Audio::Install(engine, headless);
  engine::RenderPipeline::Install(engine, device);
  engine::WidgetSystem::Install(engine);  // panels draw after the world; presses reach widgets first
  engine::Input::Install(engine);
}

void InstallSimulationModules(engine::Engine& engine) {
  // The same relative order as in the full set, so physics, tweens, widgets and input follow one
  // another here as they do in a drawn game.
  engine::PhysicsWorld::Install(engine);
  engine::TweenRunner::Install(engine);
  engine::WidgetSystem::Install(engine);
  engine::Input::Install(engine);
}

void ShutdownEngineModules() {
  engine::Audio::Shutdown();
  engine::Vibration::Shutdown();
}

}  // namespace reef::app
