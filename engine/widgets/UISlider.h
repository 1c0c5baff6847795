#pragma once
// UISlider: a progress bar the player sets: a press puts the value under the pointer and a drag
// follows it (onChange on every change); releasing raises onDragFinished, which is where a
// setting is saved.
#include "engine/widgets/UIProgressBar.h"

namespace engine {

class UISlider : public UIProgressBar {
  ENGINE_COMPONENT(UISlider)
 public:
  UIEvent<> onDragFinished;
  static UISlider* Current() { return current_; }

  bool IsInteractive() const override { return true; }
  bool WantsDrag() const override { return true; }
  void OnPointerPress(bool pressed, Vector2 point) override;
  void OnPointerDrag(Vector2 delta, Vector2 point) override;
  void OnPointerDragEnd() override;
  bool IsDragging() const { return dragging_; }

 private:
  void SetFromPoint(Vector2 point);
  bool dragging_ = false;
  static inline UISlider* current_ = nullptr;
};

}  // namespace engine
