#include "engine/input/Input.h"

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

DragRecognizer& Input::Install(Engine& engine) {
  auto recognizer = std::make_shared<DragRecognizer>();
  DragRecognizer& ref = *recognizer;
  engine.Hooks().input.push_back([recognizer] { recognizer->Step(); });
  return ref;
}

}  // namespace engine
