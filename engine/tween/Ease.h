#pragma once
// Easing curves of the tweens: linear, quad, cubic, sine, back and elastic, each in, out and
// in-out. Evaluate maps progress 0..1 to eased progress (back and elastic overshoot 0..1).
namespace engine {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
};

// Progress t is clamped to 0..1; every curve gives 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

}  // namespace engine
