#pragma once
// Clock: one engine's game time and game delta (scaled by the time scale, standing still at 0),
// real time and real delta, and frame count. The engine advances it at the start of each frame;
// its tasks wait on it and game code reads it through Time. With whole-microsecond steps on
// (the game's runs are recorded), every game delta is a whole number of microseconds, so that a
// recording holds the exact steps; a replay forces each frame's step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace engine {

class Clock {
 public:
  static constexpr double kMaxDelta = 1.0 / 3.0;

  double GameTime() const { return gameTime_; }
  double GameDelta() const { return gameDelta_; }
  double RealTime() const { return realTime_; }
  double RealDelta() const { return realDelta_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  std::uint64_t FrameCount() const { return frameCount_; }

  // The largest game step in microseconds (kMaxDelta at time scale 1, rounded up).
  static constexpr std::int64_t kMaxStepMicros = 333334;

  // Starts a frame with the measured real delta (clamped to kMaxDelta).
  void BeginFrame(double realDelta) {
    const double d = std::clamp(realDelta, 0.0, kMaxDelta);
    realDelta_ = d;
    realTime_ += d;
    if (forcedStep_) {
      gameDeltaMicros_ = *forcedStep_;
      forcedStep_.reset();
      gameDelta_ = static_cast<double>(gameDeltaMicros_) / 1e6;
    } else if (wholeMicros_) {
      gameDeltaMicros_ = std::llround(d * timeScale_ * 1e6);
      gameDelta_ = static_cast<double>(gameDeltaMicros_) / 1e6;
    } else {
      gameDelta_ = d * timeScale_;
      gameDeltaMicros_ = std::llround(gameDelta_ * 1e6);
    }
    gameTime_ += gameDelta_;
    gameTimeMicros_ += gameDeltaMicros_;
    ++frameCount_;
  }
  // Game deltas in whole microseconds from the next frame on (off: exactly real × scale).
  void SetWholeMicrosecondSteps(bool on) { wholeMicros_ = on; }
  bool WholeMicrosecondSteps() const { return wholeMicros_; }
  // The next frame's game delta, whatever its real delta and the time scale (a replay's step).
  void ForceNextGameStep(std::int64_t micros) { forcedStep_ = std::clamp<std::int64_t>(micros, 0, kMaxStepMicros); }
  // The last game delta in microseconds (exact with whole-microsecond steps or a forced step).
  std::int64_t GameDeltaMicros() const { return gameDeltaMicros_; }
  // Game time as the sum of the steps in microseconds: exact with whole-microsecond steps, so
  // that what waits on it does not depend on how long the game has been running.
  std::int64_t GameTimeMicros() const { return gameTimeMicros_; }
  // Scene load: game time restarts at 0.
  void ResetGameTime() {
    gameTime_ = 0;
    gameTimeMicros_ = 0;
  }

 private:
  double gameTime_ = 0, gameDelta_ = 0, realTime_ = 0, realDelta_ = 0;
  float timeScale_ = 1.0f;
  std::uint64_t frameCount_ = 0;
  std::int64_t gameDeltaMicros_ = 0;
  std::int64_t gameTimeMicros_ = 0;
  bool wholeMicros_ = false;
  std::optional<std::int64_t> forcedStep_;
};

}  // namespace engine
