#include "engine/input/TouchInput.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"

namespace engine {

std::vector<TouchInput*>& TouchInput::All() {
  static std::vector<TouchInput*> all;
  return all;
}

TouchInput::~TouchInput() { std::erase(All(), this); }

void TouchInput::OnAttach() { All().push_back(this); }

bool TouchInput::AnyActive() {
  return std::any_of(All().begin(), All().end(), [](const TouchInput* t) { return t->IsActiveAndEnabled(); });
}

ENGINE_REGISTER_COMPONENT(TouchInput, t) {}
}  // namespace engine
