#pragma once
// The engine's demo scene, shown until the game's first scene exists: a seabed with scrolling
// caustics, jellyfish, sharks, rocks and scallops sliding along -x through the fog, and a fish
// steered by dragging. Space bursts bubbles, B toggles the camera blur.
namespace engine {
class Scene;
}

namespace reef::app {
void BuildDemoScene(engine::Scene& scene);
}
