#pragma once
// The clocks: game time and game delta (scaled by the time scale, standing still at 0), real
// time and real delta, frame count. Written by the engine at the start of each frame.
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr double kMaxDelta = 1.0 / 3.0;

  static float GameTime() { return static_cast<float>(s_.gameTime); }
  static double GameTimeD() { return s_.gameTime; }
  static float DeltaTime() { return static_cast<float>(s_.gameDelta); }
  static float RealTime() { return static_cast<float>(s_.realTime); }
  static double RealTimeD() { return s_.realTime; }
  static float RealDelta() { return static_cast<float>(s_.realDelta); }
  static float TimeScale() { return s_.timeScale; }
  static void SetTimeScale(float scale) { s_.timeScale = scale < 0 ? 0 : scale; }
  static std::uint64_t FrameCount() { return s_.frameCount; }

  // Engine side: start a frame with the measured real delta (clamped to kMaxDelta).
  static void BeginFrame(double realDelta);
  // Scene load: game time restarts at 0.
  static void ResetGameTime() { s_.gameTime = 0; }
  // Back to the state of a fresh process (tests, a new engine).
  static void Reset() { s_ = State{0, 0, 0, 0, 1.0f, 0}; }

 private:
  struct State {
    double gameTime, gameDelta, realTime, realDelta;
    float timeScale;
    std::uint64_t frameCount;
  };
  static inline State s_{0, 0, 0, 0, 1.0f, 0};
};

}  // namespace engine
