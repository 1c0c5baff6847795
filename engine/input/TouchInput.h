#pragma once
// TouchInput: the scene's switch for drag input. While no touch input component is active and
// enabled, no drag reaches the game (the game enables it when a run's clock starts).
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class TouchInput : public Behaviour {
  ENGINE_COMPONENT(TouchInput)

 public:
  TouchInput() = default;
  TouchInput(const TouchInput& o) : Behaviour(o) {}
  ~TouchInput() override;
  void OnAttach() override;

  // True when some touch input component is active and enabled.
  static bool AnyActive();

 private:
  static std::vector<TouchInput*>& All();
};

}  // namespace engine
