/*
 * Keeps the display choices in one process-wide state; the setters raise Changed() after storing,
 * and only when the value read back differs.
 */
#include "engine/platform/DisplaySettings.h"

#include <optional>

#include "engine/core/DisplayConfig.h"

namespace engine {
namespace {
struct State {
  std::optional<int> targetFrameRate;
  bool neverSleeps = false;
};
State& S() {
  static State state;
  return state;
}
}  // namespace

int DisplaySettings::TargetFrameRate() {
  State& s = S();
  return s.targetFrameRate ? *s.targetFrameRate : DisplayConfig::Read().targetFrameRate;
}

void DisplaySettings::SetTargetFrameRate(int fps) {
  if (fps <= 0) fps = 0;
  // Compared before storing: with 60 configured and nothing set, a first call with 60 is stored
  // but raises nothing.
  const bool changed = fps != TargetFrameRate();
  S().targetFrameRate = fps;
  if (changed) Changed().Raise();
}

bool DisplaySettings::ScreenNeverSleeps() { return S().neverSleeps; }

void DisplaySettings::SetScreenNeverSleeps(bool never) {
  if (never == S().neverSleeps) return;
  S().neverSleeps = never;
  Changed().Raise();
}

Event<>& DisplaySettings::Changed() {
  static Event<> event;
  return event;
}

// Subscribers stay connected and are not notified.
void DisplaySettings::Reset() { S() = State{}; }

}  // namespace engine
