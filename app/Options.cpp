#include "app/Options.h"

#include <CLI/CLI.hpp>

namespace reef::app {

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  CLI::App cli{"Reef Dash"};
  cli.add_flag("--headless", out.headless, "Run without a window, with a manual clock");
  cli.add_flag("--gallery", out.gallery, "Show the widget gallery (UI/Gallery) instead of the first scene");
  cli.add_option("--frames", out.frames, "Frames to run (headless default 600)")->check(CLI::NonNegativeNumber);
  cli.add_option("--dt", out.dt, "Seconds per frame of the manual clock")->check(CLI::PositiveNumber);
  cli.add_option("--log-file", out.logFile, "Also write the log to this file");
  cli.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame");
  cli.add_option("--autopilot", out.autopilot, "Let a bot play this many runs through the interface, then quit")
      ->check(CLI::PositiveNumber);
  cli.add_option("--tour", out.tour, "Write a PNG of every screen into this folder (headless), then quit");
  CLI::Option* seed = cli.add_option("--seed", out.seed, "Seed of the autopilot's own choices and of the runs' seeds");
  cli.add_option("--replay", out.replay, "Play a recorded run (.rdr) through the game; exit 1 when it differs");
  cli.add_option("--verify", out.verify, "Re-run a recorded run with no renderer, audio or window; print the result as JSON");
  cli.add_option("--give-up", out.giveUp, "Autopilot: let go of the fish after this many seconds of a run (0: play every run out)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--config", out.config, "Settings file (default config/reefdash.json)");
  cli.add_option("--set", out.settings, "Override a setting: key=value (dotted key, JSON or text value)");
  try {
    cli.parse(argc, argv);
    out.seedGiven = seed->count() > 0;
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return std::nullopt;
}

}  // namespace reef::app
