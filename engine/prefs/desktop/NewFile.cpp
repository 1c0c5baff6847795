/*
 * Gives a file a second name by hard link; an existing target yields EEXIST.
 */
#include "engine/prefs/NewFile.h"

#include <unistd.h>

#include <cerrno>

namespace engine {

int PlaceNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace engine
