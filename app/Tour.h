#pragma once
// Tour: `reefdash --headless --tour DIR`. While the autopilot plays, it writes a PNG of every
// screen as it comes up (logo, loading, menu, a run with its HUD, a near miss, the revive,
// level-up, store, ranking and settings panels) and at the end the menu in Korean, Japanese and
// simplified Chinese. The headless runner calls AfterFrame once each frame has been drawn.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/Autopilot.h"

namespace engine {
class Engine;
}

namespace reef::app {

class Tour {
 public:
  // `shoot` writes the last drawn frame to the given file (false when it cannot).
  Tour(engine::Engine& engine, std::filesystem::path dir, std::function<bool(const std::filesystem::path&)> shoot);

  void FrameTook(double seconds) { pilot_.FrameTook(seconds); }
  void AfterFrame();
  bool Done() const { return done_; }
  // 0 when every picture was written, 1 otherwise.
  int ExitCode() const { return failed_ ? 1 : 0; }

 private:
  void Take(const std::string& name);
  bool Held(const std::string& what, bool now, double seconds);

  engine::Engine& engine_;
  std::filesystem::path dir_;
  std::function<bool(const std::filesystem::path&)> shoot_;
  Autopilot pilot_;
  std::set<std::string> taken_;
  std::map<std::string, double> since_;
  int frames_ = 0;
  int language_ = -1;  // the language pictures at the end: index, or -1 while playing
  int languageFrames_ = 0;
  int original_ = 0;  // the language before the pictures
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace reef::app
