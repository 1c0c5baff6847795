#pragma once
// Input: installs drag input into an engine. The engine's recognizer (Engine::Drags) steps in the
// engine's input step after the frame's platform events have gone through the widgets;
// installing twice changes nothing.
#include "engine/input/DragRecognizer.h"

namespace engine {

class Engine;

class Input {
 public:
  static DragRecognizer& Install(Engine& engine);
};

}  // namespace engine
