#pragma once
// CoursePilot: the autopilot's eyes on the course. From the volumes of the areas in front of the
// fish (their physics shapes) and how they move — each obstacle's own swimming or swaying, and
// the trap an area springs as it reaches the fish, played forward the way a player who knows
// the course expects them — it picks where the fish should be: the point of the play field
// whose path over the next second and a half keeps the widest berth, preferring to stay put and
// to pass through scallops when that is safe. Used by Autopilot each frame.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Transform;
}  // namespace engine

namespace reef::app {

class CoursePilot {
 public:
  static constexpr float kStep = 0.1f;  // seconds between the looked-at moments of a path
  static constexpr int kSamples = 16;   // moments of a path: 1.5 s ahead

  struct Plan {
    engine::Vector3 target{};  // where the fish should head (world; x is the fish's own)
    bool safe = false;         // a path with the full berth was found
    float berth = -1;          // the berth the path keeps (-1: it meets something)
  };

  // Gathers the volumes and scallops of the course objects now (course areas and start area)
  // and where each volume will stand at the moments ahead, for a course sliding by at `speed`.
  void See(const std::vector<engine::GameObject*>& areas, float speed);
  // The plan for a fish whose body is `body` (its world shape now), standing at `position`,
  // heading for `heading`, with the course moving towards it at `speed` units per second and
  // the steering's lag `lag` seconds.
  Plan Choose(const engine::WorldShape& body, engine::Vector3 position, engine::Vector3 heading, float speed,
              float lag);

  // The name of the volume the body touches now (or comes nearest to); empty when none is near.
  std::string Touching(const engine::WorldShape& body) const;

  // Where a volume will stand `ahead` seconds from now (without the course's own slide), its
  // area's trap springing `trapIn` seconds from now (negative: not waiting to spring).
  static engine::WorldShape Predict(const engine::Collider& collider, const engine::GameObject& area, float ahead,
                                    float trapIn);

  // The play field for the fish's centre (the course's edges lie beyond it).
  static constexpr float kMaxY = 2.25f, kMaxZ = 3.8f;

 private:
  struct Volume {
    const engine::GameObject* object = nullptr;
    std::array<engine::WorldShape, kSamples> at;  // at the moments ahead
  };
  // Time of the first contact along the path to (y, z) within the horizon, or a value past it.
  float FirstContact(const engine::WorldShape& body, engine::Vector3 from, float y, float z, float speed,
                     float lag, float margin) const;
  std::vector<Volume> volumes_;
  std::vector<engine::Vector3> scallops_;
  std::vector<engine::Collider*> scratch_;
};

}  // namespace reef::app
