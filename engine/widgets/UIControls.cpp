// Buttons, toggles, progress bars and sliders.
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UIToggle.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

// ---- UIButton
void UIButton::SetIsEnabled(bool on) {
  isEnabled_ = on;
  ApplyTint();
}

void UIButton::ApplyTint() {
  UIWidget* w = GetComponent<UIWidget>();
  if (!w) return;
  // Disabled outranks pressed, and pressed outranks hovered; white is the tint of the plain state.
  Color tint = !isEnabled_ ? disabled_ : down_ ? pressed_ : hovered_ ? hover_ : Color::White();
  w->SetTint(tint);
}

void UIButton::OnDisable() {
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
  UIButton* previous = current_;
  current_ = this;
  onClick.Raise();
  current_ = previous;
}

// ---- UIToggle
void UIToggle::Set(bool value, bool notify) {
  // Setting the same value does nothing, so listeners hear real changes only. With notify off the
  // checkmark still follows the value.
  if (value == value_) return;
  value_ = value;
  ShowValue();
  if (!notify) return;
  UIToggle* previous = current_;
  current_ = this;
  onChange.Raise();
  current_ = previous;
}

void UIToggle::ShowValue() {
  if (checkmark) checkmark->SetAlpha(value_ ? 1.0f : 0.0f);
}

void UIToggle::OnPointerClick() {
  if (IsActiveAndEnabled()) Set(!value_, true);
}

// ---- UIProgressBar
void UIProgressBar::SetValue(float value) {
  value = Clamp01(value);
  // Compared after clamping: at 1, a request for 1.5 raises no event.
  if (value == value_) return;
  value_ = value;
  Show();
  onChange.Raise();
}

void UIProgressBar::Show() {
  if (foreground) foreground->SetFillAmount(value_);
  if (thumb) {
    UIWidget* w = GetComponent<UIWidget>();
    float width = w ? w->Width() : 0;
    Vector3 p = thumb->LocalPosition();
    // Places the thumb relative to the middle of the bar: 0.75 on a width of 200 gives x = 50, and
    // 0 gives -100.
    p.x = (value_ - 0.5f) * width;
    thumb->SetLocalPosition(p);
  }
}

// ---- UISlider
void UISlider::SetFromPoint(Vector2 point) {
  UIWidget* w = GetComponent<UIWidget>();
  // An empty rectangle is rejected here because its width is the divisor below.
  if (!w || w->WorldRect().width <= 0) return;
  const Rect& r = w->WorldRect();
  UISlider* previous = current_;
  current_ = this;
  // The distance from the rectangle's x as a share of its width: a point at 150 on a rectangle
  // from 100, 200 wide, gives 0.25. Points beyond the ends fall outside 0 to 1.
  SetValue((point.x - r.x) / r.width);
  current_ = previous;
}

void UISlider::OnPointerPress(bool pressed, Vector2 point) {
  if (!IsActiveAndEnabled()) return;
  if (pressed) {
    dragging_ = true;
    SetFromPoint(point);
  }
}

void UISlider::OnPointerDrag(Vector2, Vector2 point) {
  // Moves count only after a press that this slider accepted while active.
  if (dragging_ && IsActiveAndEnabled()) SetFromPoint(point);
}

void UISlider::OnPointerDragEnd() {
  // Lets onDragFinished be raised once per accepted press. Activity is not tested, so a slider
  // disabled during a drag can still finish it.
  if (!dragging_) return;
  dragging_ = false;
  UISlider* previous = current_;
  current_ = this;
  onDragFinished.Raise();
  current_ = previous;
}

}  // namespace engine
