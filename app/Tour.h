#pragma once
// Tour: `reefdash --headless --tour DIR`. It writes a PNG of every screen a player meets, each
// once it has settled. First the autopilot plays (logo, loading, the first seconds of a run, a
// run with its HUD, a shark passing over the fish, a fish grown to 3×, a near miss, the revive
// offer, the level-up reward); the tour keeps the bot's hands off while a
// picture is due and lets the fish crash once a run has lasted long enough. Then, from the
// menu, the tour's own hand clicks through the menu, the store (an owned and a locked fish),
// the ranking (and, where a row's run is served, watches it and comes back: ranking-watch.png,
// ranking-back.png) and the settings, and shows the menu in Korean, Japanese and simplified Chinese.
// The headless runner asks it for each frame's step and calls AfterFrame once it is drawn.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/Autopilot.h"
#include "game/eGameState.h"

namespace engine {
class Engine;
class UIButton;
}  // namespace engine

namespace reef::app {

class Tour {
 public:
  // `shoot` writes the last drawn frame to the given file (false when it cannot).
  Tour(engine::Engine& engine, std::filesystem::path dir, std::function<bool(const std::filesystem::path&)> shoot);

  // The game seconds the next frame advances, given the runner's own step: start-up goes at a
  // slow device's pace, so the loading bar comes out from behind the logo as it does there.
  double FrameSeconds(double dt) const;
  void FrameTook(double seconds) { pilot_.FrameTook(seconds); }
  void AfterFrame();
  bool Done() const { return done_; }
  // 0 when every screen came up and its picture was written, 1 otherwise.
  int ExitCode() const { return failed_ ? 1 : 0; }

  // Every picture the tour writes, in order.
  static const std::vector<std::string_view>& Screens();

 private:
  // The scripted part, one screen after another from the menu.
  enum class Step : std::uint8_t { Menu, Store, StoreLocked, Ranking, Watch, Settings, Languages, Finish };

  void Take(const std::string& name);
  bool Taken(std::string_view name) const { return taken_.count(std::string(name)) > 0; }
  bool Held(const std::string& what, bool now, double seconds);
  void Play(eGameState state);
  bool SharkPassing() const;
  void Script();
  // The ranking's first Watch button a player could press, or nullptr.
  engine::UIButton* WatchButton() const;
  void Next(Step step);
  // The tour's own hand: opens a panel from the menu, leaves it with Escape.
  bool Open(std::string_view panel, std::string_view button);
  bool Leave(std::string_view panel);
  void Click(engine::UIButton& button);
  void Escape();

  engine::Engine& engine_;
  std::filesystem::path dir_;
  std::function<bool(const std::filesystem::path&)> shoot_;
  Autopilot pilot_;
  std::set<std::string> taken_;
  std::map<std::string, double> since_;
  int frames_ = 0;
  bool pausePressed_ = false;  // the tour has pressed Escape for the pause picture
  bool loaded_ = false;  // the menu has come up once
  int runsEnded_ = 0;
  eGameState lastState_ = eGameState::None;
  bool holdForShot_ = false;   // the bot waits while a picture is due
  bool holdForCrash_ = false;  // the bot lets go of the fish: the run has lasted long enough

  bool scripted_ = false;
  Step step_ = Step::Menu;
  double stepSince_ = 0;
  double lastAction_ = -1;
  bool leaving_ = false;
  int clicks_ = 0;
  int language_ = 0;
  int languageFrames_ = 0;
  int original_ = 0;  // the language before the pictures
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace reef::app
