/*
 * Keeps an on/off value in step with its checkmark and tells listeners about changes.
 */
#include "engine/widgets/UIToggle.h"

#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UIToggle::Set(bool value, bool notify) {
  // Setting the same value raises nothing, so a handler that repeats it can't loop.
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
  // The checkmark is hidden by alpha alone; its object stays active.
  if (checkmark) checkmark->SetAlpha(value_ ? 1.0f : 0.0f);
}

void UIToggle::OnPointerClick() {
  if (IsActiveAndEnabled()) Set(!value_, true);
}

ENGINE_REGISTER_COMPONENT(UIToggle, t) {
  t.Property("value", &UIToggle::Value, [](UIToggle& g, bool v) { g.Set(v, false); });
  t.Reference("checkmark", &UIToggle::checkmark);
}

}  // namespace engine
