#pragma once
// Input: installs drag input into an engine. The engine's recognizer (Engine::Drags) steps in the
// engine's input step after the steps already there (the window's event poll, the widgets);
// installing twice adds no second step.
#include "engine/input/DragRecognizer.h"

namespace engine {

class Engine;

class Input {
 public:
  static DragRecognizer& Install(Engine& engine);
};

}  // namespace engine
