#pragma once
// UIProgressBar: a value 0..1 shown by a foreground sprite's fill amount (and a thumb moved along
// the bar's width, when there is one). onChange follows every change of the value.
#include "engine/core/GameObject.h"
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"
#include "engine/widgets/UISprite.h"

namespace engine {



class UIProgressBar : public UIInteractive {
  ENGINE_COMPONENT(UIProgressBar)
 public:
  float Value() const { return value_; }
  // Clamped to 0..1; onChange is raised when the value changed.
  void SetValue(float value);

  UISprite* foreground = nullptr;
  Transform* thumb = nullptr;
  UIEvent<> onChange;

  bool IsInteractive() const override { return false; }
  void Awake() override { Show(); }
  void RemapReferences(const ObjectMap& map) override {
    foreground = map.Map(foreground);
    if (thumb) thumb = &map.Map(&thumb->GetGameObject())->GetTransform();
  }

 protected:
  void Show();
  float value_ = 1;
};

}  // namespace engine
