/*
 * Slides the content itself along x until a chosen child lies in the middle of the parent's view.
 * CenterOn sets the target, Recenter picks the nearest child and passes it to CenterOn, and Update
 * moves the content each frame. The end of a drag on the scroll view triggers Recenter, and the
 * start of one cancels the spring.
 */
#include "engine/widgets/UICenterOnChild.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

namespace {
// The floor keeps the spring moving when a frame reports no elapsed time.
float FrameSeconds() { return std::max(Time::RealDelta(), 1e-4f); }
}  // namespace

UIScrollView* UICenterOnChild::ScrollView() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->GetGameObject().GetComponent<UIScrollView>() : nullptr;
}

float UICenterOnChild::ViewCentre() const {
  Transform* parent = GetTransform().Parent();
  UIPanel* panel = parent ? parent->GetGameObject().GetComponent<UIPanel>() : nullptr;
  return panel && panel->Clipping() ? panel->ClipRect().x : 0.0f;
}

// The content x that centres the child: with the view's middle at 0, a child at 300 and a scale of
// 0.5, it is -150.
float UICenterOnChild::TargetFor(const Transform& child) const {
  return ViewCentre() - child.LocalPosition().x * GetTransform().LocalScale().x;
}

void UICenterOnChild::OnEnable() {
  UIScrollView* scroll = ScrollView();
  if (!scroll || scroll == subscribed_) return;
  subscribed_ = scroll;
  dragToken_ = scroll->onDragFinished.Subscribe([this] { Recenter(); });
  startToken_ = scroll->onDragStarted.Subscribe([this] { springing_ = false; });
}

void UICenterOnChild::OnDisable() {
  if (subscribed_) {
    subscribed_->onDragFinished.Unsubscribe(dragToken_);
    subscribed_->onDragStarted.Unsubscribe(startToken_);
  }
  subscribed_ = nullptr;
  springing_ = false;
}

void UICenterOnChild::CenterOn(Transform* child) {
  if (!child) return;
  target_ = TargetFor(*child);
  springing_ = true;
  centered_ = &child->GetGameObject();
  if (UIScrollView* scroll = ScrollView()) scroll->StopMomentum();
  onCenter.Raise(centered_);
}

void UICenterOnChild::Recenter() {
  float x = GetTransform().LocalPosition().x;
  Transform* best = nullptr;
  float bestDistance = 0;
  for (Transform* child : GetTransform().Children()) {
    if (!child->GetGameObject().ActiveSelf()) continue;
    float d = std::fabs(TargetFor(*child) - x);
    // On a tie the earlier child wins.
    if (!best || d < bestDistance) {
      best = child;
      bestDistance = d;
    }
  }
  CenterOn(best);
}

void UICenterOnChild::Update() {
  if (!springing_) return;
  if (UIScrollView* scroll = ScrollView(); scroll && scroll->IsDragging()) return;
  Transform& t = GetTransform();
  Vector3 p = t.LocalPosition();
  // The exponential makes the speed independent of the frame rate: strength 8 at 1/60 s covers
  // about 12.5 % of the remaining distance.
  p.x += (target_ - p.x) * (1.0f - std::exp(-springStrength * FrameSeconds()));
  // The spring only approaches its target, so the last half unit is snapped.
  if (std::fabs(target_ - p.x) < 0.5f) {
    p.x = target_;
    springing_ = false;
  }
  t.SetLocalPosition(p);
  // Raised after the position is stored, so handlers see the content at rest and may start a new
  // move.
  if (!springing_) onFinished.Raise();
}

ENGINE_REGISTER_COMPONENT(UICenterOnChild, t) { t.Field("springStrength", &UICenterOnChild::springStrength); }

}  // namespace engine
