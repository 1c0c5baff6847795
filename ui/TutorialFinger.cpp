/*
 * Runs a chain of linear tweens, one per stroke, whose phase from 0 to 1 is turned by Pose into
 * position, scale and alpha. The completion callback adds up the time shown, then either hides the
 * object or flips the direction and starts the next stroke.
 */
#include "ui/TutorialFinger.h"

#include <memory>

#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/MathJson.h"
#include "engine/tween/Ease.h"
#include "engine/widgets/UIWidget.h"

namespace reef {

namespace {
constexpr float kPress = 0.15f;  // share of a stroke spent pressing in
constexpr float kLift = 0.85f;   // share after which the finger lifts
}  // namespace

void TutorialFinger::OnEnable() {
  forward_ = true;
  shown_ = 0;
  Stroke();
}

void TutorialFinger::OnDisable() { stroke_.Kill(); }

void TutorialFinger::Stroke() {
  Pose(0);
  // Shared by both lambdas, because the tween goes on using it after this method has returned.
  auto phase = std::make_shared<float>(0.0f);
  stroke_ = engine::Tween::Float(
                GetGameObject(), [phase] { return *phase; },
                [this, phase](float p) {
                  *phase = p;
                  Pose(p);
                },
                1.0f, period)
                .SetFrom(0.0f)
                .SetEase(engine::Ease::Linear)
                .OnComplete([this] {
                  shown_ += period;
                  // Checked at stroke ends, so a stroke is not cut short: with 1.6 and 6 the sums
                  // are 1.6, 3.2, 4.8 and 6.4, and the finger hides after the fourth stroke.
                  if (hideAfter > 0 && shown_ >= hideAfter) {
                    GetGameObject().SetActive(false);
                    return;
                  }
                  forward_ = !forward_;
                  Stroke();
                });
}

void TutorialFinger::Pose(float phase) {
  engine::Vector3 from = forward_ ? start : end, to = forward_ ? end : start;
  // The clamp keeps the finger still while it presses and lifts. Phase 0.5 gives 0.35 / 0.7 = 0.5,
  // the middle of the path.
  float move = engine::Evaluate(engine::Ease::InOutSine, engine::Clamp01((phase - kPress) / (kLift - kPress)));
  GetTransform().SetLocalPosition(from + (to - from) * move);
  // Pressing: a slightly larger finger settles on the glass; lifting: it fades away.
  float press = engine::Clamp01(phase / kPress);
  float scale = 1.25f - 0.25f * press;
  GetTransform().SetLocalScale(engine::Vector3::One() * scale);
  // Phase 0.925 is halfway through the lift and gives an alpha of 0.5.
  float alpha = phase < kPress ? press : phase > kLift ? 1.0f - engine::Clamp01((phase - kLift) / (1.0f - kLift)) : 1.0f;
  if (auto* widget = GetGameObject().GetComponent<engine::UIWidget>()) widget->SetAlpha(alpha);
}

ENGINE_REGISTER_COMPONENT(TutorialFinger, t) {
  t.Field("start", &TutorialFinger::start);
  t.Field("end", &TutorialFinger::end);
  t.Field("period", &TutorialFinger::period);
  t.Field("hideAfter", &TutorialFinger::hideAfter);
}

}  // namespace reef
