/*
 * Draws from one engine built on first use with a fixed seed, so unseeded runs repeat the same
 * engine sequence.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 engine{0x5EEDF15ull};
  return engine;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(Engine());
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps, so that 0 and 1 are both reachable.
  std::uint64_t bits = Engine()() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

Vector3 Random::InsideUnitSphere() {
  // Retries cube points that fall outside the ball, about 48 percent of them, which keeps the
  // density even.
  for (;;) {
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

}  // namespace engine
