#pragma once
// Puts the engine's modules into the frame in the order the frame needs them: physics, tweens,
// audio, rendering, and input last in the input step (after the window's event poll and the
// widgets, so that a press a widget takes starts no drag).
namespace engine {
class Engine;
class RenderDevice;
}  // namespace engine

namespace reef::app {

void InstallEngineModules(engine::Engine& engine, engine::RenderDevice& device, bool headless);
// The simulation alone (--verify): physics, tweens, widgets and input; no rendering, no audio.
void InstallSimulationModules(engine::Engine& engine);
// Closes what the modules opened outside the engine (audio device, game controllers).
void ShutdownEngineModules();

}  // namespace reef::app
