#pragma once
// eGameState: the states of the game; changed only through GameSystem::SetGameState.
#include <cstdint>

namespace reef {

enum class eGameState : std::int32_t {
  None = 0,
  Loading = 1,
  Prepare = 2,
  Playing = 3,
  Paused = 4,
  PreGameOver = 5,
  GameOver = 6,
};

const char* ToString(eGameState state);

}  // namespace reef
