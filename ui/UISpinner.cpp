/*
 * Animates the busy sign on real time: Update advances and wraps a clock of two periods, and Pose
 * turns that time into the ring's fill and the sprite's height.
 */
#include "ui/UISpinner.h"

#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/widgets/UISprite.h"

namespace reef {

void UISpinner::OnEnable() {
  // Kept from the first enable alone, since a later one may find the sprite in mid-bob.
  if (bobber && !haveRest_) {
    rest_ = bobber->LocalPosition();
    haveRest_ = true;
  }
  elapsed_ = 0;
  Pose(0);
}

void UISpinner::Update() {
  elapsed_ += engine::Time::RealDelta();
  const float cycle = 2 * (period > 0 ? period : 1.0f);
  if (elapsed_ >= cycle) elapsed_ = std::fmod(elapsed_, cycle);
  Pose(elapsed_);
}

void UISpinner::Pose(float seconds) {
  // A period of 0 or less counts as 1, which avoids a division by zero.
  const float p = period > 0 ? period : 1.0f;
  // With a period of 0.9, 1.35 seconds gives phase 1.5: the ring is inverted and half full, and
  // the sprite is at its lowest.
  const float phase = std::fmod(seconds, 2 * p) / p;  // 0..2
  if (ring) {
    // First half: the arc grows clockwise from the top; second half: its start follows round.
    if (phase < 1) {
      ring->SetInvert(false);
      ring->SetFillAmount(engine::Evaluate(engine::Ease::InOutSine, phase));
    } else {
      ring->SetInvert(true);
      ring->SetFillAmount(1 - engine::Evaluate(engine::Ease::InOutSine, phase - 1));
    }
  }
  if (bobber && haveRest_) {
    engine::Vector3 pos = rest_;
    pos.y += bob * std::sin(phase * engine::kPi);
    bobber->SetLocalPosition(pos);
  }
}

void UISpinner::RemapReferences(const engine::ObjectMap& map) {
  ring = map.Map(ring);
  if (bobber) bobber = &map.Map(&bobber->GetGameObject())->GetTransform();
}

ENGINE_REGISTER_COMPONENT(UISpinner, t) {
  t.Reference("ring", &UISpinner::ring);
  t.Reference("bobber", &UISpinner::bobber);
  t.Field("period", &UISpinner::period);
  t.Field("bob", &UISpinner::bob);
}

}  // namespace reef
