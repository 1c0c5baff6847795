#pragma once
// Command line of reefdash (CLI11): window or headless, frames, step, log file, screenshot,
// the autopilot.
#include <optional>
#include <string>
#include <vector>

namespace reef::app {

struct Options {
  bool headless = false;
  bool gallery = false;  // show the widget gallery instead of the first scene
  int frames = 0;  // 0: until the window closes (headless: 600)
  double dt = 1.0 / 60.0;
  double dtJitter = 0;  // headless: each step varies by up to this share of dt (irregular frames)
  std::string logFile;
  std::string screenshot;
  std::string config;
  int autopilot = 0;  // runs for the player bot (0: a person plays)
  unsigned seed = 1;  // the bot's own choices, and (when given) the seeds of the launch's runs
  bool seedGiven = false;
  int giveUp = 180;   // seconds of a run after which the bot lets go (0: never)
  std::string player = "bot";  // who steers the autopilot's runs: bot, human or idle
  double reaction = 0.25;      // the human model's reaction time in seconds
  std::string tour;   // folder for a picture of every screen (headless)
  std::string replay;  // a recorded run to play back through the game (window or headless)
  std::string verify;  // a recorded run to re-run with no renderer, audio or window
  std::vector<std::string> settings;  // --set key=value, applied after the file and environment
};

// Parses argv; returns an exit code when the program should stop (help, bad arguments).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

int RunGame(const Options& options);
// The settings file, the environment and --set / --seed, in that order; false on a bad one.
bool LoadSettings(const Options& options);
// --replay FILE and --verify FILE (app/ReplayRun.cpp).
int RunReplayFile(const Options& options);

}  // namespace reef::app
