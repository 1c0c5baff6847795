/*
 * Turns each factory call into one entry of the target's runner and returns a small handle to it.
 * A factory picks the runner, has it create the entry, then stores the getter, setter and end
 * value in the fields for that value kind; the alpha and transform factories build on the basic
 * ones. The chained setters look the entry up again through the handle and change its settings, so
 * on an ended or empty handle they change nothing and the chain still works. The target's value is
 * written later by the runner's step, or at once by Kill with complete.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"

namespace engine {

Tween Tween::Float(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
                   float duration) {
  TweenRunner* runner = TweenRunner::For(target);
  // Without an engine the empty handle goes back; its id 0 matches no entry.
  if (!runner) return {};
  auto [handle, e] = runner->Create(target, TweenRunner::Kind::Float, duration);
  // A destroyed target gives no entry, so the callbacks are not stored.
  if (!e) return handle;
  e->getFloat = std::move(get);
  e->setFloat = std::move(set);
  e->toScalar = to;
  return handle;
}

Tween Tween::Int(TweenTarget target, std::function<int()> get, std::function<void(int)> set, int to,
                 float duration) {
  TweenRunner* runner = TweenRunner::For(target);
  if (!runner) return {};
  auto [handle, e] = runner->Create(target, TweenRunner::Kind::Int, duration);
  if (!e) return handle;
  e->getInt = std::move(get);
  e->setInt = std::move(set);
  e->toScalar = to;
  return handle;
}

Tween Tween::Vector(TweenTarget target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                    Vector3 to, float duration) {
  TweenRunner* runner = TweenRunner::For(target);
  if (!runner) return {};
  auto [handle, e] = runner->Create(target, TweenRunner::Kind::Vector, duration);
  if (!e) return handle;
  e->getVector = std::move(get);
  e->setVector = std::move(set);
  e->toVector = to;
  return handle;
}

Tween Tween::Alpha(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
                   float duration) {
  Tween handle = Float(target, std::move(get), std::move(set), to, duration);
  // The entry is looked up again because Float may have returned a dead handle. The flag limits
  // only what is written: with an end value of 1.5 the setter gets 1 once the curve passes 1.
  if (auto* e = TweenRunner::FindLive(handle)) e->clampUnit = true;
  return handle;
}

Tween Tween::LocalMove(Transform& t, Vector3 to, float duration) {
  // The lambdas hold a reference to the transform, so passing it as the target too is what ends
  // the tween before that reference dangles.
  return Vector(
      t, [&t] { return t.LocalPosition(); }, [&t](Vector3 v) { t.SetLocalPosition(v); }, to, duration);
}

namespace {
Tween MoveAxis(Transform& t, int axis, float to, float duration) {
  return Tween::Float(
      t, [&t, axis] { return t.LocalPosition()[axis]; },
      [&t, axis](float v) {
        // The position is read afresh at each step; a stored copy would undo a tween running on
        // another axis.
        Vector3 p = t.LocalPosition();
        p[axis] = v;
        t.SetLocalPosition(p);
      },
      to, duration);
}
}  // namespace

Tween Tween::LocalMoveX(Transform& t, float to, float duration) { return MoveAxis(t, 0, to, duration); }
Tween Tween::LocalMoveY(Transform& t, float to, float duration) { return MoveAxis(t, 1, to, duration); }
Tween Tween::LocalMoveZ(Transform& t, float to, float duration) { return MoveAxis(t, 2, to, duration); }

Tween Tween::LocalScale(Transform& t, Vector3 to, float duration) {
  return Vector(
      t, [&t] { return t.LocalScale(); }, [&t](Vector3 v) { t.SetLocalScale(v); }, to, duration);
}

Tween& Tween::SetFrom(float from) {
  if (auto* e = TweenRunner::FindLive(*this)) {
    // Setting hasFrom here would skip the getter and start the vector from zero.
    if (e->kind == TweenRunner::Kind::Vector) {
      Log::DevWarning("tween: a number start value given to a vector tween is ignored");
      return *this;
    }
    e->fromScalar = from;
    e->hasFrom = true;
  }
  return *this;
}

Tween& Tween::SetFrom(int from) {
  // An int goes straight into the double field, which holds it exactly; through float, 16777217
  // would become 16777216.
  if (auto* e = TweenRunner::FindLive(*this); e && e->kind != TweenRunner::Kind::Vector) {
    e->fromScalar = from;
    e->hasFrom = true;
    return *this;
  }
  return SetFrom(static_cast<float>(from));  // warns on a vector tween
}

Tween& Tween::SetFrom(Vector3 from) {
  if (auto* e = TweenRunner::FindLive(*this)) {
    if (e->kind != TweenRunner::Kind::Vector) {
      Log::DevWarning("tween: a vector start value given to a number tween is ignored");
      return *this;
    }
    e->fromVector = from;
    e->hasFrom = true;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // An infinite delay would never pass, and a NaN one would make the progress NaN, which never
  // counts as final.
  if (auto* e = TweenRunner::FindLive(*this)) e->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* e = TweenRunner::FindLive(*this)) e->ease = ease;
  return *this;
}

Tween& Tween::SetClock(TweenClock clock) {
  if (auto* e = TweenRunner::FindLive(*this)) e->clock = clock;
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (auto* e = TweenRunner::FindLive(*this)) e->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* e = TweenRunner::FindLive(*this)) e->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  // Kill is a member of the runner, so the runner is needed as well as the entry, and Live must
  // confirm it before Find touches it.
  if (TweenRunner* r = TweenRunner::Live(*this))
    if (auto* e = r->Find(*this)) r->Kill(*e, complete);
}

bool Tween::IsActive() const { return TweenRunner::FindLive(*this) != nullptr; }

}  // namespace engine
