/*
 * Stores the clamped value and updates the fill and thumb before raising onChange, so listeners
 * find the bar already up to date.
 */
#include "engine/widgets/UIProgressBar.h"

#include "engine/widgets/UISprite.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UIProgressBar::SetValue(float value) {
  value = Clamp01(value);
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
    // Zero is the middle: with a width of 200, a value of 0.75 puts the thumb at x = 50.
    p.x = (value_ - 0.5f) * width;
    thumb->SetLocalPosition(p);
  }
}

ENGINE_REGISTER_COMPONENT(UIProgressBar, t) {
  t.Property("value", &UIProgressBar::Value, &UIProgressBar::SetValue);
  t.Reference("foreground", &UIProgressBar::foreground);
  t.Reference("thumb", &UIProgressBar::thumb);
}

}  // namespace engine
