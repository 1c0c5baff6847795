#pragma once
// CoursePilot: the autopilot's eyes on the course. From the volumes in front of the fish (their
// physics shapes: the areas' obstacles and the ground's bounds) and how they move — each
// obstacle's own swimming or swaying, and the trap an area springs as it reaches the fish,
// played forward the way a player who knows the course expects them — it finds where the fish
// can be over the next two seconds: a grid of the play field at moments a twentieth of a second
// apart, each cell marked with how long the fish could go on from it at a player's glide speed.
// Of the cells the fish reaches at the next moment it picks one from which it lasts the whole
// look-ahead with the widest berth, heading for the next scallop when one is in reach and back
// towards the middle otherwise. Used by Autopilot each frame.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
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
  static constexpr float kStep = 0.05f;  // seconds between the looked-at moments
  static constexpr int kSamples = 41;    // moments: now and two seconds ahead
  static constexpr float kCell = 0.15f;  // grid spacing in y and z
  static constexpr int kReach = 2;       // cells the fish glides from one moment to the next (6 units/s)
  // The grid: the fish's centre in y and z (the ground's bounds lie at its edges).
  static constexpr float kMinY = -3.0f, kMaxY = 3.15f, kMaxZ = 4.8f;

  struct Plan {
    engine::Vector3 target{};  // where the fish should head now (world; x is the fish's own)
    float berth = -1;          // the clearance kept over the look-ahead (-1: none lasts it)
    engine::Vector3 cell{};    // where the fish should be at the next moment (world)
  };

  // Gathers the volumes and scallops of the course objects now (course areas, start area,
  // ground) and where each volume will stand at the moments ahead, for a course sliding by at
  // `speed`.
  // With `known`, the volumes of `knownLayer` (the obstacles) count only when they are in it
  // (what a player has seen); the rest (the ground's bounds) always count. `lateBy` seconds:
  // the volumes' own movement (swimming, traps) is seen that much late.
  void See(const std::vector<engine::GameObject*>& objects, float speed,
           const std::unordered_set<const engine::GameObject*>* known = nullptr, int knownLayer = -1,
           float lateBy = 0);
  // The plan for a fish whose body is `body` (its world shape now), standing at `position`,
  // heading for `heading`, with the course moving towards it at `speed` units per second and
  // the steering's lag `lag` seconds (it covers the distance left at 1/lag of it per second).
  Plan Choose(const engine::WorldShape& body, engine::Vector3 position, engine::Vector3 heading, float speed,
              float lag);

  // The name of the volume the body touches now (or comes nearest to); empty when none is near.
  std::string Touching(const engine::WorldShape& body) const;
  const engine::GameObject* TouchingObject(const engine::WorldShape& body) const;

  // Where a volume will stand `ahead` seconds from now (without the course's own slide; a
  // negative `ahead`: where it stood), its area's trap springing `trapIn` seconds from now
  // (negative: not waiting to spring).
  static engine::WorldShape Predict(const engine::Collider& collider, const engine::GameObject& area, float ahead,
                                    float trapIn);

 private:
  static constexpr int kNy = static_cast<int>((kMaxY - kMinY) / kCell + 1.5f);
  static constexpr int kNz = static_cast<int>(2 * kMaxZ / kCell + 1.5f);
  static constexpr int kCells = kNy * kNz;

  struct Volume {
    const engine::GameObject* object = nullptr;
    std::array<engine::WorldShape, kSamples> at;  // at the moments ahead
  };
  static float Y(int iy) { return kMinY + static_cast<float>(iy) * kCell; }
  static float Z(int iz) { return -kMaxZ + static_cast<float>(iz) * kCell; }
  // Fills levels_: for every moment k ≥ 1 and cell, how many of the berths (narrowest last) the
  // body there would not keep from the volumes (0: it keeps them all). `sweep` grows the body by
  // the way it covers between two moments.
  void Levels(const engine::WorldShape& body, engine::Vector3 position, float speed, float sweep);
  // Fills depth_ for a berth (its index, widest 0): for every moment k ≥ 1 and cell, how many
  // moments from k on the fish can go on keeping it, moving at most kReach cells a moment.
  void Depths(int berth);

  std::vector<Volume> volumes_;
  std::vector<engine::Vector3> scallops_;
  std::vector<engine::Collider*> scratch_;
  std::vector<std::uint8_t> levels_ = std::vector<std::uint8_t>(static_cast<size_t>(kSamples) * kCells);
  std::vector<std::uint8_t> depth_ = std::vector<std::uint8_t>(static_cast<size_t>(kSamples) * kCells);
};

}  // namespace reef::app
