#include "engine/input/Input.h"

#include "engine/core/Engine.h"

namespace engine {

DragRecognizer& Input::Install(Engine& engine) {
  DragRecognizer& drags = engine.Drags();
  if (!drags.installed_) {
    drags.installed_ = true;
    engine.Hooks().input.push_back([&drags] { drags.Step(); });
  }
  return drags;
}

}  // namespace engine
