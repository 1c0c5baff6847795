#pragma once
// Area: one segment of the course (its obstacles and scallops are its children). While active it
// slides towards -x at its Speed; crossing x = 0 it asks for its successor once and starts its
// trap animation; passing its end it retires (parked at its start, deactivated). It can be laid
// out mirrored from one side of the channel to the other. The game system owns every area and
// chooses them from the pool.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace reef {

class PointItem;

class Area : public engine::Behaviour {
  ENGINE_COMPONENT(Area)
 public:
  Area() = default;
  // A copy collects its own pickups and animator when it wakes.
  Area(const Area& o);

  // x at which the area begins its pass, and x below which it retires.
  float _startPositionX = 10.0f;
  float _endPositionX = -15.0f;
  // World units per second towards -x.
  float Speed = 0.0f;
  // Called once when the area crosses x = 0, then cleared.
  std::function<void()> OnCreateNextArea;

  // Collects the scallops (as point pickups) and the trap animator.
  void Awake() override;
  void Update() override;

  // Puts the area at its start and brings back the pickups collected on an earlier pass.
  void Begin();
  // Retires the area: trap off, back to its start, deactivated.
  void FinishEndPosition();
  // Lays the area out as its template has it, or mirrored through the channel's middle (z -> -z):
  // every piece below it stands and turns the other way round, and so do their animations. Set
  // while the area is parked (its animations apply no offsets then), after it has woken.
  void SetMirrored(bool mirrored);
  bool Mirrored() const { return mirrored_; }

  const std::vector<PointItem*>& Items() const { return _listItem; }
  engine::Animator* GetAnimator() const { return animator; }

 private:
  void SetWorldX(float x);
  void CollectLayout(engine::Transform& parent);
  std::vector<PointItem*> _listItem;
  engine::Animator* animator = nullptr;
  // Every piece below the area as its template placed it, and every animator in the area.
  struct Placed {
    engine::Transform* transform;
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  std::vector<Placed> layout_;
  std::vector<engine::Animator*> animators_;
  bool mirrored_ = false;
};

}  // namespace reef
