/*
 * Starts two tweens on enabling, one for scale and one for a delayed fade, and kills both on
 * disabling so that the next showing starts afresh.
 */
#include "ui/PopInEffect.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/UIWidget.h"

namespace reef {

void PopInEffect::OnEnable() {
  KillTweens();
  engine::Transform& t = GetTransform();
  t.SetLocalScale(engine::Vector3::One() * fromScale);
  // OutBack overshoots its target, so the scale dips a little below 1 before settling.
  scale_ = engine::Tween::LocalScale(t, engine::Vector3::One(), popTime).SetEase(engine::Ease::OutBack);
  engine::UIWidget* widget = GetGameObject().GetComponent<engine::UIWidget>();
  if (!widget) return;
  // An earlier run may have left the widget transparent.
  widget->SetAlpha(1);
  // With the defaults the fade starts at 0.2 + 0.6 = 0.8 s and ends at 1.1 s.
  fade_ = engine::Tween::Alpha(
              *widget, [widget] { return widget->Alpha(); }, [widget](float a) { widget->SetAlpha(a); }, 0.0f, fadeTime)
              .SetFrom(1.0f)
              .SetDelay(popTime + holdTime)
              .SetEase(engine::Ease::Linear);
}

void PopInEffect::OnDisable() {
  KillTweens();
  GetTransform().SetLocalScale(engine::Vector3::One());
}

void PopInEffect::KillTweens() {
  scale_.Kill();
  fade_.Kill();
}

ENGINE_REGISTER_COMPONENT(PopInEffect, t) {
  t.Field("fromScale", &PopInEffect::fromScale);
  t.Field("popTime", &PopInEffect::popTime);
  t.Field("holdTime", &PopInEffect::holdTime);
  t.Field("fadeTime", &PopInEffect::fadeTime);
}

}  // namespace reef
