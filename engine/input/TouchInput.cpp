#include "engine/input/TouchInput.h"

#include <algorithm>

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

}  // namespace engine
