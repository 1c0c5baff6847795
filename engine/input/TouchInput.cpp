/*
 * Keeps attached touch switches listed in their engine's drag recognizer, which scans that list
 * before it delivers a drag.
 */
#include "engine/input/TouchInput.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/DragRecognizer.h"

namespace engine {

TouchInput::~TouchInput() {
  if (drags_) std::erase(drags_->touches_, this);
}

void TouchInput::OnAttach() {
  drags_ = &GetEngine().Drags();
  drags_->touches_.push_back(this);
}

ENGINE_REGISTER_COMPONENT(TouchInput, t) {}
}  // namespace engine
