#pragma once
// Reads files of the built asset tree (REEF_ASSETS) for the data tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace reef::test {

inline std::filesystem::path AssetDir() {
  const char* dir = std::getenv("REEF_ASSETS");
  return dir ? std::filesystem::path(dir) : std::filesystem::path("assets");
}

// The whole file, or an empty string when it cannot be read.
inline std::string ReadAsset(const std::string& relative) {
  std::ifstream f(AssetDir() / relative, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace reef::test
