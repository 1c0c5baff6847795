#include "engine/prefs/Obscured.h"

#include <sodium.h>

namespace engine::obscured_detail {

std::uint32_t NewMask() {
  // splitmix64, seeded once per thread from the system's random source: masks must differ
  // between instances and runs, and creating an obscured number must stay cheap.
  thread_local std::uint64_t state = [] {
    std::uint64_t seed = 0;
    if (sodium_init() < 0) seed = reinterpret_cast<std::uintptr_t>(&seed) * 0x9E3779B97F4A7C15ull;
    else randombytes_buf(&seed, sizeof seed);
    return seed;
  }();
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  auto mask = static_cast<std::uint32_t>(z >> 32);
  return mask != 0 ? mask : 0xA5A5A5A5u;  // never leave a value unmasked
}

}  // namespace engine::obscured_detail
