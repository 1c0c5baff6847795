#pragma once
// One shared, seedable random generator for the whole game.
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed) { Engine().seed(seed); }
  // Integer in [a, b); a when b <= a.
  static int Range(int a, int b);
  // Float in [a, b] (both ends possible).
  static float Range(float a, float b);
  // Float in [0, 1], both ends included.
  static float Value();
  // A point inside the ball of radius 1.
  static Vector3 InsideUnitSphere();
  static std::mt19937_64& Engine();
};

}  // namespace engine
