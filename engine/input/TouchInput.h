#pragma once
// TouchInput: the scene's switch for drag input. While no touch input component of an engine is
// active and enabled, no drag reaches its game (the game enables it when a run's clock starts);
// engine.Drags().TouchActive() tells.
#include "engine/core/Behaviour.h"

namespace engine {

class DragRecognizer;

class TouchInput : public Behaviour {
  ENGINE_COMPONENT(TouchInput)

 public:
  TouchInput() = default;
  TouchInput(const TouchInput& o) : Behaviour(o) {}
  ~TouchInput() override;
  void OnAttach() override;

 private:
  DragRecognizer* drags_ = nullptr;
};

}  // namespace engine
