/*
 * Maps the enabled, pressed and hovered flags to a tint on the object's widget, and lets a click
 * through to onClick only while the button is enabled and active.
 */
#include "engine/widgets/UIButton.h"

#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UIButton::SetIsEnabled(bool on) {
  isEnabled_ = on;
  ApplyTint();
}

void UIButton::ApplyTint() {
  UIWidget* w = GetComponent<UIWidget>();
  if (!w) return;
  Color tint = !isEnabled_ ? disabled_ : down_ ? pressed_ : hovered_ ? hover_ : Color::White();
  w->SetTint(tint);
}

void UIButton::OnDisable() {
  // Clears both flags so that a button hidden under the pointer does not come back looking hovered
  // or pressed.
  hovered_ = down_ = false;
  ApplyTint();
}

void UIButton::OnPointerPress(bool pressed, Vector2) {
  down_ = pressed;
  ApplyTint();
}

void UIButton::OnPointerHover(bool over) {
  hovered_ = over;
  ApplyTint();
}

void UIButton::OnPointerClick() {
  if (!isEnabled_ || !IsActiveAndEnabled()) return;
  // The previous value is restored, so a click raised inside a handler leaves Current correct for
  // the outer one.
  UIButton* previous = current_;
  current_ = this;
  onClick.Raise();
  current_ = previous;
}

ENGINE_REGISTER_COMPONENT(UIButton, t) {
  t.Property("isEnabled", &UIButton::IsEnabled, &UIButton::SetIsEnabled);
  t.Property("hoverColor", &UIButton::HoverColor, &UIButton::SetHoverColor);
  t.Property("pressedColor", &UIButton::PressedColor, &UIButton::SetPressedColor);
  t.Property("disabledColor", &UIButton::DisabledColor, &UIButton::SetDisabledColor);
}

}  // namespace engine
