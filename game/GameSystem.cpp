#include "game/GameSystem.h"

#include "engine/asset/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace reef {

const char* ToString(eGameState state) {
  switch (state) {
    case eGameState::None: return "None";
    case eGameState::Loading: return "Loading";
    case eGameState::Prepare: return "Prepare";
    case eGameState::Playing: return "Playing";
    case eGameState::Paused: return "Paused";
    case eGameState::PreGameOver: return "PreGameOver";
    case eGameState::GameOver: return "GameOver";
  }
  return "Unknown";
}

void GameSystem::SetGameState(eGameState state, std::any value) {
  if (state == gameState) return;
  engine::Log::Info("SetGameState {}", ToString(state));
  gameState = state;
  if (preTask) StopTask(preTask);
  preTask = {};
  switch (state) {
    case eGameState::Loading: preTask = StartTask(LoadingState(), "GameSystem.LoadingState"); break;
    case eGameState::Prepare: preTask = StartTask(PrepareState(), "GameSystem.PrepareState"); break;
    case eGameState::Playing: {
      bool revive = false;
      if (const bool* b = std::any_cast<bool>(&value)) revive = *b;
      preTask = StartTask(PlayingState(revive), "GameSystem.PlayingState");
      break;
    }
    case eGameState::GameOver: preTask = StartTask(GameOverState(), "GameSystem.GameOverState"); break;
    default: break;
  }
}

// The state tasks are filled by the game run; until then each just ends.
engine::Task GameSystem::LoadingState() { co_return; }
engine::Task GameSystem::PrepareState() { co_return; }
engine::Task GameSystem::PlayingState(bool) { co_return; }
engine::Task GameSystem::GameOverState() { co_return; }

ENGINE_REGISTER_COMPONENT(GameSystem, t) {}

}  // namespace reef
