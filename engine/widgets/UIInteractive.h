#pragma once
// UIInteractive: a component that takes pointer input on the object of a widget (buttons,
// toggles, sliders, scroll views, event listeners). The widget input routing finds the top-most
// interactive widget under a press and calls these hooks; positions are in interface units.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UIInteractive : public Behaviour {
 public:
  UIInteractive() = default;
  UIInteractive(const UIInteractive& o) : Behaviour(o) {}
  ~UIInteractive() override;

  // False for components that only show (a progress bar): presses pass through them.
  virtual bool IsInteractive() const { return true; }
  // True when drags that start on this object (or on a non-dragging object below it) come here.
  virtual bool WantsDrag() const { return false; }

  virtual void OnPointerPress(bool /*pressed*/, Vector2 /*point*/) {}
  virtual void OnPointerClick() {}
  virtual void OnPointerDrag(Vector2 /*delta*/, Vector2 /*point*/) {}
  virtual void OnPointerDragEnd() {}
  virtual void OnPointerHover(bool /*over*/) {}
};

}  // namespace engine
