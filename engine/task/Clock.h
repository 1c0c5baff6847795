#pragma once
// Clock: one engine's game time and game delta (scaled by the time scale, standing still at 0),
// real time and real delta, and frame count. The engine advances it at the start of each frame;
// its tasks wait on it and game code reads it through Time.
#include <algorithm>
#include <cstdint>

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

  // Starts a frame with the measured real delta (clamped to kMaxDelta).
  void BeginFrame(double realDelta) {
    const double d = std::clamp(realDelta, 0.0, kMaxDelta);
    realDelta_ = d;
    realTime_ += d;
    gameDelta_ = d * timeScale_;
    gameTime_ += gameDelta_;
    ++frameCount_;
  }
  // Scene load: game time restarts at 0.
  void ResetGameTime() { gameTime_ = 0; }

 private:
  double gameTime_ = 0, gameDelta_ = 0, realTime_ = 0, realDelta_ = 0;
  float timeScale_ = 1.0f;
  std::uint64_t frameCount_ = 0;
};

}  // namespace engine
