#pragma once
// Tween: a handle to one value animation (float, int or Vector3 through a getter and a setter)
// run by the TweenRunner in the tween step of the frame. Game code and widgets start tweens
// with the factories below and configure them by chaining:
//   Tween::LocalMoveX(t, 0.0f, 0.7f).SetDelay(0.3f).OnComplete([] { ... });
// A tween is tied to a target object (or component): once the target is destroyed the tween
// ends without touching it. A handle whose tween has ended is inert; every call on it is a no-op.
#include <cstdint>
#include <cstddef>
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class TweenRunner;

enum class TweenClock {
  Game,  // game delta: scaled by the time scale, stands still at 0
  Real,  // real delta: unscaled
};

// What a tween's lifetime is tied to: an object, a component (its object must live too), or
// nothing (the caller kills the tween before its getter and setter become invalid).
struct TweenTarget {
  TweenTarget(GameObject& object) : object(&object) {}  // NOLINT: implicit on purpose
  TweenTarget(Component& component);                    // NOLINT
  TweenTarget(std::nullptr_t) {}                        // NOLINT
  GameObject* object = nullptr;
  Component* component = nullptr;
};

class Tween {
 public:
  Tween() = default;

  static Tween Float(TweenTarget target, std::function<float()> get, std::function<void(float)> set,
                     float to, float duration);
  static Tween Int(TweenTarget target, std::function<int()> get, std::function<void(int)> set, int to,
                   float duration);
  static Tween Vector(TweenTarget target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                      Vector3 to, float duration);
  // An alpha: a float whose written value stays within 0..1 even on overshooting curves.
  static Tween Alpha(TweenTarget target, std::function<float()> get, std::function<void(float)> set,
                     float to, float duration);
  // The local position of a transform (all axes, or one, keeping the other two as they are at
  // each step) and its local scale.
  static Tween LocalMove(Transform& transform, Vector3 to, float duration);
  static Tween LocalMoveX(Transform& transform, float to, float duration);
  static Tween LocalMoveY(Transform& transform, float to, float duration);
  static Tween LocalMoveZ(Transform& transform, float to, float duration);
  static Tween LocalScale(Transform& transform, Vector3 to, float duration);

  // The start value; without it the getter is read when the tween begins (after its delay).
  Tween& SetFrom(float from);
  Tween& SetFrom(int from);
  Tween& SetFrom(Vector3 from);
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);  // default Ease::OutQuad
  Tween& SetClock(TweenClock clock);  // default TweenClock::Game
  // Called after each step that wrote the value.
  Tween& OnUpdate(std::function<void()> callback);
  // Called once after the final value was written (not when killed or when the target died).
  Tween& OnComplete(std::function<void()> callback);

  // Ends the tween now. With complete, the final value is written and OnComplete is called.
  void Kill(bool complete = false);
  // True until the tween has completed, was killed or lost its target.
  bool IsActive() const;

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenRunner;
  Tween(TweenRunner* runner, std::uint32_t slot, std::uint64_t id) : runner_(runner), slot_(slot), id_(id) {}
  TweenRunner* runner_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint64_t id_ = 0;
};

}  // namespace engine
