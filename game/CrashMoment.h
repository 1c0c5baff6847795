#pragma once
// The crash as the player feels it: at the contact the near-miss word goes, the screen flashes
// and the crash sound plays while the fish hangs still for a short hit-stop; then the fish
// bursts and the camera shakes. Everything runs on the game clock with fixed durations and
// draws from no random stream, so a run stays the same run. The fish starts it on the game system.
#include "engine/core/Math.h"
#include "engine/task/Task.h"

namespace engine {
class GameObject;
}

namespace reef {

struct CrashMoment {
  // How long the fish hangs still in sight before it bursts (game-clock seconds).
  static constexpr float kHitStop = 0.1f;

  // The whole moment for `fish`, starting at the contact; started on the game system, so the
  // fish's own object may go away under it.
  static engine::Task Play(engine::GameObject* fish);
};

}  // namespace reef
