// soundgen: synthesises the game's sound clips; run by the build as `soundgen --out <assets>/Sounds`.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/soundgen/Generator.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return soundgen::RunCommandLine(args, std::cout, std::cerr);
}
