/*
 * Steps a factor between 0 and 1 and writes the alpha it selects between from and to onto the
 * object's widget, or onto its panel when there is no widget. Begin, Play and ResetToBeginning
 * only set up the run; Update does the stepping while the component is enabled. Play keeps the
 * current factor, so a full replay needs ResetToBeginning first.
 */
#include "engine/widgets/TweenAlpha.h"

#include "engine/core/Time.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

TweenAlpha* TweenAlpha::Begin(GameObject& object, float seconds, float alpha) {
  TweenAlpha* t = object.GetComponent<TweenAlpha>();
  if (!t) t = object.AddComponent<TweenAlpha>();
  t->from = t->Value();
  t->to = alpha;
  t->duration = seconds;
  t->delay = 0;
  t->forward_ = true;
  t->factor_ = 0;
  t->waited_ = 0;
  if (seconds <= 0) {
    t->SetValue(alpha);
    t->factor_ = 1;
    t->SetEnabled(false);
  } else {
    t->SetEnabled(true);
  }
  return t;
}

float TweenAlpha::Value() const {
  if (auto* w = GetComponent<UIWidget>()) return w->Alpha();
  if (auto* p = GetComponent<UIPanel>()) return p->Alpha();
  return 1;
}

void TweenAlpha::SetValue(float alpha) {
  if (auto* w = GetComponent<UIWidget>()) {
    w->SetAlpha(alpha);
  } else if (auto* p = GetComponent<UIPanel>()) {
    p->SetAlpha(alpha);
  }
}

void TweenAlpha::ResetToBeginning() {
  factor_ = forward_ ? 0.0f : 1.0f;
  waited_ = 0;
  SetValue(Lerp(from, to, factor_));
}

void TweenAlpha::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
}

void TweenAlpha::Update() {
  float dt = ignoreTimeScale ? Time::RealDelta() : Time::DeltaTime();
  if (waited_ < delay) {
    waited_ += dt;
    if (waited_ < delay) return;
    // Only the time past the delay counts towards the fade: with a delay of 0.5, 0.49 waited and a
    // frame of 0.02, 0.01 is left.
    dt = waited_ - delay;
  }
  // A duration of zero or less completes in one step.
  float step = duration > 0 ? dt / duration : 1.0f;
  factor_ = Clamp01(factor_ + (forward_ ? step : -step));
  SetValue(Lerp(from, to, factor_));
  if ((forward_ && factor_ >= 1.0f) || (!forward_ && factor_ <= 0.0f)) {
    // Disabled before the event, so a handler that restarts the tween is not switched off again
    // afterwards.
    SetEnabled(false);
    onFinished.Raise();
  }
}

ENGINE_REGISTER_COMPONENT(TweenAlpha, t) {
  t.Field("from", &TweenAlpha::from);
  t.Field("to", &TweenAlpha::to);
  t.Field("duration", &TweenAlpha::duration);
  t.Field("delay", &TweenAlpha::delay);
  t.Field("ignoreTimeScale", &TweenAlpha::ignoreTimeScale);
}

}  // namespace engine
