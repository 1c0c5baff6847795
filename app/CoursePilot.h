#pragma once
// CoursePilot: the autopilot's eyes on the course. From the volumes of the areas in front of the
// fish (their physics shapes, as they stand now) it picks where the fish should be: the point of
// the play field whose path over the next second and a half keeps the widest berth, preferring
// to stay put and to pass through scallops when that is safe. Used by Autopilot each frame.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace reef::app {

class CoursePilot {
 public:
  struct Plan {
    engine::Vector3 target{};  // where the fish should head (world; x is the fish's own)
    bool safe = false;         // a path with the full berth was found
  };

  // Gathers the volumes and scallops of the course objects now (course areas and start area).
  void See(const std::vector<engine::GameObject*>& areas);
  // The plan for a fish whose body is `body` (its world shape now), standing at `position`,
  // heading for `heading`, with the course moving towards it at `speed` units per second and
  // the steering's lag `lag` seconds.
  Plan Choose(const engine::WorldShape& body, engine::Vector3 position, engine::Vector3 heading, float speed,
              float lag);

  // The name of the volume the body touches (or comes nearest to); empty when none is near.
  std::string Touching(const engine::WorldShape& body) const;

  // The play field for the fish's centre (the course's edges lie beyond it).
  static constexpr float kMaxY = 2.25f, kMaxZ = 3.8f;

 private:
  struct Volume {
    engine::WorldShape shape;
    const engine::GameObject* object = nullptr;
  };
  // Time of the first contact along the path to (y, z) within the horizon, or a value past it.
  float FirstContact(const engine::WorldShape& body, engine::Vector3 from, float y, float z, float speed,
                     float lag, float margin) const;
  std::vector<Volume> volumes_;
  std::vector<engine::Vector3> scallops_;
  std::vector<engine::Collider*> scratch_;
};

}  // namespace reef::app
