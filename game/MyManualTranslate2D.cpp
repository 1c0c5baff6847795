/*
 * Gathers the drags of a frame, passes their sum once through the run recorder, and turns the
 * result into a distance that the object covers over the following frames.
 */
#include "game/MyManualTranslate2D.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/ManualTranslate2DFields.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace reef {
namespace {

bool Playing() { return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Playing; }

}  // namespace

void MyManualTranslate2D::Translate(engine::Vector2 delta) {
  if (!Playing()) {
    remainingDelta = {};
    pending_ = {};
    return;
  }
  pending_ += delta;
}

void MyManualTranslate2D::Update() {
  if (!Playing()) {
    remainingDelta = {};
    pending_ = {};
    return;
  }
  // The frame's steering, once: its movement joins the remaining distance.
  const engine::Vector2 delta = FrameWork::gGame->Runs().Steer(pending_);
  pending_ = {};
  engine::Transform& t = GetTransform();
  if (delta.x != 0 || delta.y != 0) {
    // The base class moves the object at once, so the move is measured as a difference and taken
    // back; only the remaining distance keeps it.
    const engine::Vector3 p0 = t.LocalPosition();
    engine::ManualTranslate2D::Translate(delta);
    remainingDelta += t.LocalPosition() - p0;
    t.SetLocalPosition(p0);
  }
  const float dt = engine::Time::DeltaTime();
  // With Dampening 10 and dt 0.02 the factor is about 0.18: of 10 units left, 1.8 are covered now
  // and 8.2 remain.
  const float factor = Dampening < 0 ? 1.0f : 1.0f - std::exp(-Dampening * dt);
  const engine::Vector3 next = remainingDelta * (1.0f - factor);
  t.SetLocalPosition(t.LocalPosition() + (remainingDelta - next));
  remainingDelta = next;
  t.SetRotation(engine::Quaternion::Euler(0.0f, -(remainingDelta.z * Turning * dt), 0.0f));
}

ENGINE_REGISTER_COMPONENT(MyManualTranslate2D, t) {
  engine::DescribeManualTranslate2D(t);
  t.Field("Dampening", &MyManualTranslate2D::Dampening);
  t.Field("Turning", &MyManualTranslate2D::Turning);
}

}  // namespace reef
