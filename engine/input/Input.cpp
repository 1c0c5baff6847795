/*
 * Hooks the engine's drag recognizer into its input step, with the stored subscription marking it
 * done.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

namespace engine {

DragRecognizer& Input::Install(Engine& engine) {
  DragRecognizer& drags = engine.Drags();
  if (!drags.step_) drags.step_ = engine.Hooks().input.Connect([&drags] { drags.Step(); });
  return drags;
}

}  // namespace engine
