/*
 * Hands the command line to RunRankd and returns its result.
 */
#include "server/Cli.h"

int main(int argc, char** argv) { return rankd::RunRankd(argc, argv); }
