#include "ui/UILoad.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/widgets/UIProgressBar.h"
#include "framework/gmUtility.h"

namespace reef {

void UILoad::Awake() {
  UIBase::Awake();
  _pbLoading = gmUtility::GetComponentInChildren<engine::UIProgressBar>(&GetGameObject(), "Loading", true);
  if (!_pbLoading) {
    engine::Log::Error("UILoad: no progress bar 'Loading' in the panel");
    return;
  }
  _pbLoading->SetValue(0);
}

void UILoad::Update() {
  if (!_pbLoading) return;
  // About a tenth of the way that is left per hundredth of a second; never past the target.
  float factor = std::min(engine::Time::DeltaTime() * 10.0f, 1.0f);
  float current = _pbLoading->Value();
  float target = static_cast<float>(_progressValue) / 100.0f;
  _pbLoading->SetValue(current + (target - current) * factor);
}

ENGINE_REGISTER_COMPONENT(UILoad, t) { UIBase::PanelFields(t); }

}  // namespace reef
