#pragma once
// Input: installs drag input into an engine. The recognizer's step joins the engine's input step
// after the steps already there (the window's event poll, the widgets); it lives as long as the
// engine's frame hooks.
#include "engine/input/DragRecognizer.h"

namespace engine {

class Engine;

class Input {
 public:
  static DragRecognizer& Install(Engine& engine);
};

}  // namespace engine
