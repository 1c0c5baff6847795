#pragma once
// UIButton: raises onClick when its widget is clicked while the button is enabled. Hover and
// pressed states tint the widget on its object; a disabled button is greyed out and ignores clicks
// (presses on it still stop at it).
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"

namespace engine {

class UIWidget;

class UIButton : public UIInteractive {
  ENGINE_COMPONENT(UIButton)
 public:
  bool IsEnabled() const { return isEnabled_; }
  void SetIsEnabled(bool on);
  Color HoverColor() const { return hover_; }
  void SetHoverColor(Color c) { hover_ = c; }
  Color PressedColor() const { return pressed_; }
  void SetPressedColor(Color c) { pressed_ = c; }
  Color DisabledColor() const { return disabled_; }
  void SetDisabledColor(Color c) { disabled_ = c; }

  // The button being clicked while onClick is raised (nullptr otherwise).
  static UIButton* Current() { return current_; }
  UIEvent<> onClick;

  bool IsHovered() const { return hovered_; }
  bool IsPressed() const { return down_; }

  void Awake() override { ApplyTint(); }
  void OnDisable() override;
  void OnPointerPress(bool pressed, Vector2 point) override;
  void OnPointerClick() override;
  void OnPointerHover(bool over) override;

 private:
  void ApplyTint();
  bool isEnabled_ = true;
  Color hover_{0.85f, 0.93f, 1.0f, 1.0f};
  Color pressed_{0.7f, 0.72f, 0.78f, 1.0f};
  Color disabled_{0.55f, 0.55f, 0.55f, 0.6f};
  bool hovered_ = false;
  bool down_ = false;
  static inline UIButton* current_ = nullptr;
};

}  // namespace engine
