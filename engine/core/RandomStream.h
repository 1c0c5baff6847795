#pragma once
// RandomStream: one seedable stream of random numbers. Each user that must be reproducible owns
// its own (the course draws from a stream seeded per run), so that no other draw can shift it;
// Random is the shared stream for everything else (panels, camera shake, particles, offers).
#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace engine {

class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed = 0x5EEDF15ull) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // 64 random bits.
  std::uint64_t Next() { return engine_(); }
  // Integer in [a, b); a when b <= a.
  int Range(int a, int b);
  // Float in [a, b] (both ends possible).
  float Range(float a, float b) { return a + (b - a) * Value(); }
  // Float in [0, 1], both ends included.
  float Value();
  // A point inside the ball of radius 1.
  Vector3 InsideUnitSphere();
  std::mt19937_64& Engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
