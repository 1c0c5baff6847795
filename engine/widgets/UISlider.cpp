/*
 * Turns pointer positions into slider values. An accepted press starts a drag and sets the value,
 * drag moves set it again from the pointer's x, and the end of the drag raises onDragFinished.
 * Around both steps current_ points at this slider and is then put back, so nested calls restore
 * the outer slider.
 */
#include "engine/widgets/UISlider.h"

#include "engine/widgets/UISprite.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UISlider::SetFromPoint(Vector2 point) {
  UIWidget* w = GetComponent<UIWidget>();
  // The width is the divisor below, so an empty rectangle leaves the value alone.
  if (!w || w->WorldRect().width <= 0) return;
  const Rect& r = w->WorldRect();
  UISlider* previous = current_;
  current_ = this;
  // With x = 100 and width = 200, a pointer at 150 gives 0.25; one at 320 gives 1.1, passed on as
  // it is.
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
  if (dragging_ && IsActiveAndEnabled()) SetFromPoint(point);
}

void UISlider::OnPointerDragEnd() {
  // There is no enabled check here, so a slider disabled in mid-drag still finishes. The flag is
  // cleared before the event, so handlers see IsDragging() as false.
  if (!dragging_) return;
  dragging_ = false;
  UISlider* previous = current_;
  current_ = this;
  onDragFinished.Raise();
  current_ = previous;
}

ENGINE_REGISTER_COMPONENT(UISlider, t) {
  t.Property("value", &UISlider::Value, &UISlider::SetValue);
  t.Reference("foreground", &UISlider::foreground);
  t.Reference("thumb", &UISlider::thumb);
}

}  // namespace engine
