#pragma once
// Random: the shared, seedable random stream for whatever need not be reproducible (panels,
// camera shake, particles, offers). A run's course draws from a stream of its own (RandomStream).
#include <cstdint>
#include <random>

#include "engine/core/RandomStream.h"

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed) { Shared().Seed(seed); }
  // Integer in [a, b); a when b <= a.
  static int Range(int a, int b) { return Shared().Range(a, b); }
  // Float in [a, b] (both ends possible).
  static float Range(float a, float b) { return Shared().Range(a, b); }
  // Float in [0, 1], both ends included.
  static float Value() { return Shared().Value(); }
  // A point inside the ball of radius 1.
  static Vector3 InsideUnitSphere() { return Shared().InsideUnitSphere(); }
  static std::mt19937_64& Engine() { return Shared().Engine(); }

 private:
  static RandomStream& Shared();
};

}  // namespace engine
