/*
 * Holds the display choices made at run time in one shared state, lets a frame rate set in the
 * config override them, and has the setters raise one event on effective changes.
 */
#include "engine/platform/DisplaySettings.h"

#include <algorithm>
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
  const DisplayConfig d = DisplayConfig::Read();
  if (d.hasTargetFrameRate) return std::max(0, d.targetFrameRate);
  const State& s = S();
  return s.targetFrameRate ? *s.targetFrameRate : d.targetFrameRate;
}

void DisplaySettings::SetTargetFrameRate(int fps) {
  // Compares effective rates: while the config sets 30, a call with 60 is stored but raises
  // nothing.
  const int before = TargetFrameRate();
  S().targetFrameRate = std::max(0, fps);
  if (TargetFrameRate() != before) Changed().Raise();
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

// Returns to the defaults without raising Changed; listeners stay, since the event lives outside
// State.
void DisplaySettings::Reset() { S() = State{}; }

}  // namespace engine
