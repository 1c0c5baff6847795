/*
 * Turns drag input on by flagging the engine's own recognizer as installed.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

namespace engine {

DragRecognizer& Input::Install(Engine& engine) {
  DragRecognizer& drags = engine.Drags();
  drags.installed_ = true;
  return drags;
}

}  // namespace engine
