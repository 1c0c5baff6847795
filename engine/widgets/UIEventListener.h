#pragma once
// UIEventListener: per-object pointer notifications for game code: click, press (true on press,
// false on release) and drag with the delta in interface units (pixels of the reference
// resolution, x right, y up). Get adds one to an object when it has none. Drags come here only
// while onDrag has subscribers; otherwise they go on to a scroll view above.
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"

namespace engine {

class UIEventListener : public UIInteractive {
  ENGINE_COMPONENT(UIEventListener)
 public:
  static UIEventListener* Get(GameObject& object);

  UIEvent<GameObject*> onClick;
  UIEvent<GameObject*, bool> onPress;
  UIEvent<GameObject*, Vector2> onDrag;
  UIEvent<GameObject*, bool> onHover;

  bool WantsDrag() const override { return onDrag.Count() > 0; }
  void OnPointerPress(bool pressed, Vector2) override { onPress.Raise(&GetGameObject(), pressed); }
  void OnPointerClick() override { onClick.Raise(&GetGameObject()); }
  void OnPointerDrag(Vector2 delta, Vector2) override { onDrag.Raise(&GetGameObject(), delta); }
  void OnPointerHover(bool over) override { onHover.Raise(&GetGameObject(), over); }
};

}  // namespace engine
