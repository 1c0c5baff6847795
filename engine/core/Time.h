#pragma once
// Time: the clock of the running engine (the one whose frame runs, else the most recent one),
// for game code that reads the frame time anywhere. Without an engine every value is 0.
#include <cstdint>

#include "engine/task/Clock.h"

namespace engine {

class Time {
 public:
  static constexpr double kMaxDelta = Clock::kMaxDelta;

  static float GameTime() { return static_cast<float>(Now().GameTime()); }
  static double GameTimeD() { return Now().GameTime(); }
  // Exact with whole-microsecond steps (Clock::GameTimeMicros).
  static std::int64_t GameTimeMicros() { return Now().GameTimeMicros(); }
  static float DeltaTime() { return static_cast<float>(Now().GameDelta()); }
  static float RealTime() { return static_cast<float>(Now().RealTime()); }
  static double RealTimeD() { return Now().RealTime(); }
  static float RealDelta() { return static_cast<float>(Now().RealDelta()); }
  static float TimeScale() { return Now().TimeScale(); }
  // Without an engine there is no clock to scale: nothing happens.
  static void SetTimeScale(float scale);
  static std::uint64_t FrameCount() { return Now().FrameCount(); }

 private:
  static const Clock& Now();
};

}  // namespace engine
