#pragma once
// The engine's demo scene, shown until the game's first scene exists: a few objects moved by
// behaviours and tasks, so that a run shows the frame, the lifecycle and the tasks at work.
namespace engine {
class Scene;
}

namespace reef::app {
void BuildDemoScene(engine::Scene& scene);
}
