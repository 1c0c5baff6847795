#pragma once
// World-space trigger shapes (sphere, oriented box, capsule), their bounds and the overlap test
// of any two of them. Colliders compute their shape each physics step; the world tests pairs.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

enum class ColliderShape : std::uint8_t { Sphere, Box, Capsule };

struct WorldShape {
  ColliderShape kind = ColliderShape::Sphere;
  Vector3 center{};                      // sphere, box
  Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: its unit axes in the world
  Vector3 half{};                        // box: half extents along its axes
  Vector3 a{}, b{};                      // capsule: the ends of its core segment
  float radius = 0;                      // sphere, capsule
  Vector3 min{}, max{};                  // world bounds
};

WorldShape MakeSphere(Vector3 center, float radius);
WorldShape MakeBox(Vector3 center, Quaternion rotation, Vector3 halfExtents);
WorldShape MakeCapsule(Vector3 a, Vector3 b, float radius);

// True when the two volumes share a point (touching counts).
bool Overlaps(const WorldShape& s, const WorldShape& t);

}  // namespace engine
