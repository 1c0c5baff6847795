/*
 * Moves the content by each drag delta and sums the deltas in frameMove_, which Update turns into
 * a velocity once per frame. After the drag ends, Update coasts the content at that velocity until
 * it falls below 1 unit per second. Disabling clears this state, so no coasting resumes later.
 */
#include "engine/widgets/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

namespace {
// The floor of 0.1 ms keeps the division by the frame time in Update finite when no real time has
// passed.
float FrameSeconds() { return std::max(Time::RealDelta(), 1e-4f); }
}  // namespace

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
    // Several drag events in one frame count as one movement here.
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
  velocity_ *= std::exp(-dampen * dt);
}

ENGINE_REGISTER_COMPONENT(UIScrollView, t) {
  t.Reference("content", &UIScrollView::content);
  t.Field("dampen", &UIScrollView::dampen);
}

}  // namespace engine
