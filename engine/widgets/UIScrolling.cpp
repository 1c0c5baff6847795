// Scroll view, centre-on-child, grid, alpha tween and event listener.
#include <cmath>

#include "engine/asset/Template.h"
#include "engine/core/Time.h"
#include "engine/widgets/TweenAlpha.h"
#include "engine/widgets/UICenterOnChild.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

namespace {
float FrameSeconds() { return std::max(Time::RealDelta(), 1e-4f); }
}  // namespace

// ---- UIScrollView
Transform* UIScrollView::Content() const {
  if (content) return content;
  const Transform& t = GetTransform();
  return t.ChildCount() > 0 ? t.GetChild(0) : nullptr;
}

void UIScrollView::OnPointerDrag(Vector2 delta, Vector2) {
  if (!IsActiveAndEnabled()) return;
  Transform* c = Content();
  if (!c) return;
  if (!dragging_) {
    // Set before the event is raised, so a listener that asks IsDragging already gets true.
    dragging_ = true;
    velocity_ = 0;
    onDragStarted.Raise();
  }
  Vector3 p = c->LocalPosition();
  p.x += delta.x;
  c->SetLocalPosition(p);
  frameMove_ += delta.x;
}

void UIScrollView::OnPointerDragEnd() {
  // A release without a running drag raises nothing, for instance when disabling the view has
  // already ended it.
  if (!dragging_) return;
  dragging_ = false;
  onDragFinished.Raise();
}

void UIScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = 0;
  frameMove_ = 0;
}

void UIScrollView::Update() {
  float dt = FrameSeconds();
  if (dragging_) {
    // Averaging smooths uneven input: 10 units in 0.02 s give 250 from rest, then 375 after a
    // second such frame. A pointer held still halves the velocity each frame, so releasing after a
    // pause barely coasts.
    velocity_ = Lerp(velocity_, frameMove_ / dt, 0.5f);
    frameMove_ = 0;
    return;
  }
  frameMove_ = 0;
  if (std::fabs(velocity_) < 1.0f) {
    velocity_ = 0;
    return;
  }
  if (Transform* c = Content()) {
    Vector3 p = c->LocalPosition();
    p.x += velocity_ * dt;
    c->SetLocalPosition(p);
  }
  // The exponential makes the decay independent of the frame rate: with dampen at 9, about 41% of
  // the velocity is left after 0.1 s.
  velocity_ *= std::exp(-dampen * dt);
}

// ---- UICenterOnChild
UIScrollView* UICenterOnChild::ScrollView() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->GetGameObject().GetComponent<UIScrollView>() : nullptr;
}

float UICenterOnChild::ViewCentre() const {
  Transform* parent = GetTransform().Parent();
  UIPanel* panel = parent ? parent->GetGameObject().GetComponent<UIPanel>() : nullptr;
  return panel && panel->Clipping() ? panel->ClipRect().x : 0.0f;
}

float UICenterOnChild::TargetFor(const Transform& child) const {
  // The content position that brings the child to the view's centre: a child at x = 300, with
  // scale 1 and centre 0, needs the content at -300.
  return ViewCentre() - child.LocalPosition().x * GetTransform().LocalScale().x;
}

// Ties the spring to the scroll view on the direct parent: a new drag stops it and the end of a
// drag picks the nearest child. The handlers capture this object, so OnDisable has to unsubscribe
// them with the stored tokens.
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

// Starts the spring towards a child. Momentum is stopped because it would move the same content
// against the spring. onCenter is raised at once, onFinished only on arrival.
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
    // The strict comparison lets the earlier child win a tie. With no active child, best stays
    // null and CenterOn does nothing.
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
  p.x += (target_ - p.x) * (1.0f - std::exp(-springStrength * FrameSeconds()));
  // The approach only gets closer and closer, so the last half unit is jumped to end it.
  if (std::fabs(target_ - p.x) < 0.5f) {
    p.x = target_;
    springing_ = false;
  }
  t.SetLocalPosition(p);
  // Raised after the position is stored, so listeners see the content at its target.
  if (!springing_) onFinished.Raise();
}

// ---- UIGrid
void UIGrid::GetChildList(std::vector<Transform*>& out) const {
  out.clear();
  for (Transform* child : GetTransform().Children()) {
    if (hideInactive && !child->GetGameObject().ActiveSelf()) continue;
    if (child->GetGameObject().IsDestroyed()) continue;
    out.push_back(child);
  }
}

void UIGrid::Reposition() {
  std::vector<Transform*> children;
  GetChildList(children);
  int i = 0;
  for (Transform* child : children) {
    int along = maxPerLine > 0 ? i % maxPerLine : i;
    int line = maxPerLine > 0 ? i / maxPerLine : 0;
    Vector3 p = child->LocalPosition();
    if (arrangement == UIGridArrangement::Horizontal) {
      p.x = cellWidth * static_cast<float>(along);
      p.y = -cellHeight * static_cast<float>(line);
    } else {
      p.x = cellWidth * static_cast<float>(line);
      p.y = -cellHeight * static_cast<float>(along);
    }
    child->SetLocalPosition(p);
    ++i;
  }
}

GameObject* UIGrid::AddChild(const GameObject& original) {
  GameObject* child = Instantiate(original, &GetTransform());
  // The original may be an inactive pattern object, so the copy is switched on. It gets its cell
  // only at the next Reposition.
  child->SetActive(true);
  return child;
}

GameObject* UIGrid::AddChild(const Template& tpl) { return Instantiate(tpl, &GetTransform()); }

// ---- TweenAlpha
TweenAlpha* TweenAlpha::Begin(GameObject& object, float seconds, float alpha) {
  TweenAlpha* t = object.GetComponent<TweenAlpha>();
  if (!t) t = object.AddComponent<TweenAlpha>();
  // Starting from the current alpha avoids a jump when a fade is begun while another is running.
  t->from = t->Value();
  t->to = alpha;
  t->duration = seconds;
  t->delay = 0;
  t->forward_ = true;
  t->factor_ = 0;
  t->waited_ = 0;
  // With no duration the alpha is applied at once and onFinished is not raised.
  if (seconds <= 0) {
    t->SetValue(alpha);
    t->factor_ = 1;
    t->SetEnabled(false);
  } else {
    t->SetEnabled(true);
  }
  return t;
}

float TweenAlpha::Value() const {
  // A widget takes precedence over a panel on the same object, here and in SetValue, so both work
  // on the same alpha.
  if (auto* w = GetComponent<UIWidget>()) return w->Alpha();
  if (auto* p = GetComponent<UIPanel>()) return p->Alpha();
  return 1;
}

void TweenAlpha::SetValue(float alpha) {
  if (auto* w = GetComponent<UIWidget>()) {
    w->SetAlpha(alpha);
  } else if (auto* p = GetComponent<UIPanel>()) {
    p->SetAlpha(alpha);
  }
}

void TweenAlpha::ResetToBeginning() {
  factor_ = forward_ ? 0.0f : 1.0f;
  waited_ = 0;
  SetValue(Lerp(from, to, factor_));
}

void TweenAlpha::Play(bool forward) {
  // factor_ is kept, so reversing in mid-fade continues from the current alpha.
  forward_ = forward;
  SetEnabled(true);
}

void TweenAlpha::Update() {
  float dt = ignoreTimeScale ? Time::RealDelta() : Time::DeltaTime();
  if (waited_ < delay) {
    waited_ += dt;
    if (waited_ < delay) return;
    // Only the time beyond the delay counts: with a delay of 0.5, going from 0.48 to 0.53 leaves
    // 0.03 s for the fade.
    dt = waited_ - delay;
  }
  float step = duration > 0 ? dt / duration : 1.0f;
  factor_ = Clamp01(factor_ + (forward_ ? step : -step));
  SetValue(Lerp(from, to, factor_));
  if ((forward_ && factor_ >= 1.0f) || (!forward_ && factor_ <= 0.0f)) {
    // Disabled before the event is raised, so a listener can call Play or Begin without having it
    // switched off again.
    SetEnabled(false);
    onFinished.Raise();
  }
}

// ---- UIEventListener
UIEventListener* UIEventListener::Get(GameObject& object) {
  // Reuses an existing listener, so repeated calls for one object share the same component.
  if (auto* l = object.GetComponent<UIEventListener>()) return l;
  return object.AddComponent<UIEventListener>();
}

}  // namespace engine
