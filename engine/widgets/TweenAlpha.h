#pragma once
// TweenAlpha: fades the alpha of the widget (or panel) on its object from `from` to `to` over
// `duration` seconds (real time unless ignoreTimeScale is off) while it is enabled, then disables
// itself and raises onFinished. Effects reset and replay it (ResetToBeginning, PlayForward);
// Begin fades an object from its current alpha.
#include "engine/core/Behaviour.h"
#include "engine/widgets/UIEvent.h"

namespace engine {

class TweenAlpha : public Behaviour {
  ENGINE_COMPONENT(TweenAlpha)
 public:
  float from = 1;
  float to = 1;
  float duration = 1;
  float delay = 0;
  bool ignoreTimeScale = true;
  UIEvent<> onFinished;

  // Gets or adds the tween on `object` and fades from the current alpha to `alpha`.
  static TweenAlpha* Begin(GameObject& object, float duration, float alpha);

  void ResetToBeginning();
  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  float Factor() const { return factor_; }

  // The alpha of the target (1 without one).
  float Value() const;
  void SetValue(float alpha);

  void Update() override;

 private:
  float factor_ = 0;
  float waited_ = 0;
  bool forward_ = true;
};

}  // namespace engine
