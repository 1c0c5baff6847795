/*
 * Compares names without copying them and draws the random number behind the weighted pick.
 */
#include "framework/gmUtility.h"

#include <cctype>
#include <random>

namespace reef {

bool gmUtility::NameMatches(std::string_view objectName, std::string_view name) {
  if (objectName.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // The casts matter because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(objectName[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  }
  return true;
}

long long gmUtility::RandomBelow(long long bound) {
  // Both ends are inclusive, so bound 5 gives 0 to 4; bound must be at least 1.
  std::uniform_int_distribution<long long> d(0, bound - 1);
  return d(engine::Random::Engine());
}

}  // namespace reef
