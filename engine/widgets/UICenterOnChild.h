#pragma once
// UICenterOnChild: on the content of a scroll view, brings one child to the centre of the view
// with a spring. CenterOn(child) raises onCenter with the child's object at once, every time; the
// spring then runs on real time and onFinished is raised when it comes to rest. When the player
// lets go of a drag it centres the child nearest to the middle.
#include "engine/core/Behaviour.h"
#include "engine/widgets/UIEvent.h"

namespace engine {

class UIScrollView;

class UICenterOnChild : public Behaviour {
  ENGINE_COMPONENT(UICenterOnChild)
 public:
  UICenterOnChild() = default;
  UICenterOnChild(const UICenterOnChild& o) : Behaviour(o), springStrength(o.springStrength) {}

  float springStrength = 8.0f;
  UIEvent<GameObject*> onCenter;
  UIEvent<> onFinished;

  void CenterOn(Transform* child);
  // Centres the active child nearest to the middle of the view.
  void Recenter();
  GameObject* CenteredObject() const { return centered_; }
  bool IsMoving() const { return springing_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  UIScrollView* ScrollView() const;
  float ViewCentre() const;  // x of the view's middle in the scroll view's space
  float TargetFor(const Transform& child) const;
  GameObject* centered_ = nullptr;
  float target_ = 0;
  bool springing_ = false;
  UIScrollView* subscribed_ = nullptr;
  EventToken dragToken_ = 0, startToken_ = 0;
};

}  // namespace engine
