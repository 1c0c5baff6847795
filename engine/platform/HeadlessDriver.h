#pragma once
// HeadlessDriver: runs the engine's frames with a manual clock. Tests, benchmarks, the demo and
// CI use it; no display and no sound card are needed.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/StopSignals.h"

namespace engine {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& engine, double dt = 1.0 / 60.0) : engine_(engine), dt_(dt) {}
  void Step() { Step(dt_); }
  // One frame; a stop signal (see StopSignals) quits the engine after it.
  void Step(double dt) {
    engine_.Frame(dt);
    if (StopSignalled() && !engine_.QuitRequested()) {
      Log::Info("headless: stopping on a signal");
      engine_.Quit();
    }
  }
  // Runs n frames (stops early when the game asks to quit); returns the frames run.
  int Run(int frames) {
    int i = 0;
    for (; i < frames && !engine_.QuitRequested(); ++i) Step();
    return i;
  }
  double Dt() const { return dt_; }

 private:
  Engine& engine_;
  double dt_;
};

}  // namespace engine
