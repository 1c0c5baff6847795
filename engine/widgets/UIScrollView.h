#pragma once
// UIScrollView: drags its content sideways (the store carousel). It sits on an object with a
// widget that is the drag area (usually a clipped panel); drags on children that take none of
// their own come here too. After a release the content coasts on with decaying momentum unless a
// UICenterOnChild on the content takes over. Disabled, it ignores drags.
#include "engine/widgets/UIEvent.h"
#include "engine/widgets/UIInteractive.h"

namespace engine {

class UIScrollView : public UIInteractive {
  ENGINE_COMPONENT(UIScrollView)
 public:
  // The moved object: the first child when not set.
  Transform* content = nullptr;
  // Momentum decay per second (larger stops sooner).
  float dampen = 9.0f;

  bool IsDragging() const { return dragging_; }
  float Velocity() const { return velocity_; }
  void StopMomentum() { velocity_ = 0; }
  Transform* Content() const;

  UIEvent<> onDragStarted;
  UIEvent<> onDragFinished;

  bool WantsDrag() const override { return true; }
  void OnPointerDrag(Vector2 delta, Vector2 point) override;
  void OnPointerDragEnd() override;
  void OnDisable() override;
  void Update() override;
  void RemapReferences(const ObjectMap& map) override {
    if (content) content = &map.Map(&content->GetGameObject())->GetTransform();
  }

 private:
  bool dragging_ = false;
  float velocity_ = 0;
  float frameMove_ = 0;
};

}  // namespace engine
