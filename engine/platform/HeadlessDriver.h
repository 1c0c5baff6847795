#pragma once
// HeadlessDriver: runs the engine's frames with a manual clock. Tests, benchmarks, the demo and
// CI use it; no display and no sound card are needed.
#include "engine/core/Engine.h"

namespace engine {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& engine, double dt = 1.0 / 60.0) : engine_(engine), dt_(dt) {}
  void Step() { engine_.Frame(dt_); }
  void Step(double dt) { engine_.Frame(dt); }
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
