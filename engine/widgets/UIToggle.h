#pragma once
// UIToggle: an on/off switch. A click flips its value; every change raises onChange with the
// toggle available as UIToggle::Current() while the handlers run. The optional checkmark widget
// is shown while the value is on.
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"
#include "engine/widgets/UIWidget.h"

namespace engine {



class UIToggle : public UIInteractive {
  ENGINE_COMPONENT(UIToggle)
 public:
  bool Value() const { return value_; }
  // Changes the value; with notify, raises onChange when it changed.
  void Set(bool value, bool notify = true);
  void SetValue(bool value) { Set(value, true); }

  UIWidget* checkmark = nullptr;
  UIEvent<> onChange;
  // The toggle whose change is being notified (nullptr outside onChange).
  static UIToggle* Current() { return current_; }

  void Awake() override { ShowValue(); }
  void RemapReferences(const ObjectMap& map) override { checkmark = map.Map(checkmark); }
  void OnPointerClick() override;

 private:
  void ShowValue();
  bool value_ = false;
  static inline UIToggle* current_ = nullptr;
};

}  // namespace engine
