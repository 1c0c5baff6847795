#pragma once
// UILoad: the start-up loading panel "_Load". Its bar eases towards ProgressValue percent, which
// the loading tasks raise as the fish and the course pieces are built.
#include "ui/UIBase.h"

namespace engine {
class UIProgressBar;
}

namespace reef {

class UILoad : public UIBase {
  ENGINE_COMPONENT(UILoad)
 public:
  UILoad() = default;
  UILoad(const UILoad& o) : UIBase(o) {}

  // Finds the bar (child "Loading") and empties it.
  void Awake() override;
  // Moves the bar a step towards ProgressValue / 100.
  void Update() override;

  // Percent of the loading done; only ever raised; not clamped to 100.
  int ProgressValue() const { return _progressValue; }
  void SetProgressValue(int value) { _progressValue = value; }

  engine::UIProgressBar* Bar() const { return _pbLoading; }

 private:
  engine::UIProgressBar* _pbLoading = nullptr;
  int _progressValue = 0;
};

}  // namespace reef
