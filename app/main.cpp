/*
 * Runs the game unless option parsing already yields an exit code.
 */
#include "app/Options.h"

int main(int argc, char** argv) {
  reef::app::Options options;
  if (auto code = reef::app::ParseOptions(argc, argv, options)) return *code;
  return reef::app::RunGame(options);
}
