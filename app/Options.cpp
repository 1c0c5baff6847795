/*
 * Turns the command line into an Options value with CLI11. Each flag is bound straight to a field
 * of the caller's struct, so a flag left out keeps the value the field already had. Numbers pass a
 * range check on their text before they are converted, and a refusal, like a request for help,
 * comes back as an exit code instead of an exception.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <sstream>

namespace reef::app {
namespace {

// A number flag's declared range: finite (NaN and infinities are refused, which CLI11's own
// checks let through) and within [min, max]; the message names the flag's default.
template <typename T>
CLI::Validator Within(double min, double max, T fallback) {
  // The default is turned into text here, so the returned validator owns its copy and does not
  // depend on the argument afterwards.
  std::ostringstream def;
  def << fallback;
  return CLI::Validator(
      [min, max, fallback = def.str()](std::string& text) -> std::string {
        double v = 0;
        std::istringstream in(text);
        in >> v;
        // The whole text must be one number: "0.5x" reads 0.5 but stops before the end, so the eof
        // test refuses it.
        if (!in || !in.eof() || !std::isfinite(v) || v < min || v > max) {
          std::ostringstream why;
          why.precision(12);  // whole bounds in full (4294967295, not 4.29497e+09)
          why << text << " is outside " << min << ".." << max << " (default " << fallback << ")";
          return why.str();
        }
        // CLI11 takes an empty string as accepted and any other text as the error message.
        return {};
      },
      "", "range");
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
  // Only quoted in the refusal messages; the values in use are those already in out.
  const Options defaults;
  CLI::App cli{"Reef Dash"};
  cli.add_flag("--headless", out.headless, "Run without a window, with a manual clock");
  cli.add_flag("--gallery", out.gallery, "Show the widget gallery (UI/Gallery) instead of the first scene");
  cli.add_option("--frames", out.frames, "Frames to run (headless default 600)")
      ->check(Within(0, 1e9, defaults.frames));
  cli.add_option("--dt", out.dt, "Seconds per frame of the manual clock (0.0001 to 1)")
      ->check(Within(1e-4, 1.0, defaults.dt));
  cli.add_option("--dt-jitter", out.dtJitter,
                 "Headless: vary each step at random by up to this share of --dt (0 to 0.9), as real frames vary")
      ->check(Within(0, 0.9, defaults.dtJitter));
  cli.add_option("--log-file", out.logFile, "Also write the log to this file");
  cli.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame");
  cli.add_option("--autopilot", out.autopilot, "Let a bot play this many runs through the interface, then quit")
      ->check(Within(1, 1e6, 1));
  cli.add_option("--tour", out.tour, "Write a PNG of every screen into this folder (headless), then quit");
  // The option is kept to ask later whether it was given. The upper bound is the largest 32-bit
  // unsigned value.
  CLI::Option* seed = cli.add_option("--seed", out.seed, "Seed of the autopilot's own choices and of the runs' seeds")
      ->check(Within(0, 4294967295.0, defaults.seed));
  cli.add_option("--replay", out.replay, "Play a recorded run (.rdr) through the game; exit 1 when it differs");
  cli.add_option("--verify", out.verify, "Re-run a recorded run with no renderer, audio or window; print the result as JSON");
  cli.add_option("--give-up", out.giveUp, "Autopilot: let go of the fish after this many seconds of a run (0: play every run out)")
      ->check(Within(0, 86400, defaults.giveUp));
  cli.add_option("--player", out.player, "Autopilot: who steers: bot (reads the course), human (steers from the picture "
                                         "like a person) or idle (never steers)")
      ->check(CLI::IsMember({"bot", "human", "idle"}));
  cli.add_option("--reaction", out.reaction, "Autopilot --player human: seconds from seeing to moving (default 0.25)")
      ->check(CLI::Range(0.0, 2.0));
  cli.add_option("--config", out.config, "Settings file (default config/reefdash.json)");
  cli.add_option("--set", out.settings, "Override a setting: key=value (dotted key, JSON or text value)");
  try {
    cli.parse(argc, argv);
    // Counted rather than compared with the default: --seed 1 equals the default but still counts
    // as given.
    out.seedGiven = seed->count() > 0;
  } catch (const CLI::ParseError& e) {
    // Help and version end well; every refused flag ends with the usage status 2.
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace reef::app
