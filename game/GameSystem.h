#pragma once
// GameSystem: owns the game state and runs one task per state (Loading, Prepare, Playing,
// GameOver); holds the run's counters. Other parts change the state only through SetGameState.
#include <any>

#include "engine/core/Event.h"
#include "framework/gmISystem.h"
#include "game/eGameState.h"

namespace reef {

class GameSystem : public gmISystem {
  ENGINE_COMPONENT(GameSystem)
 public:
  void Init() override {
    systemName = "GameSystem";
    isInit = true;
  }

  eGameState GetGameState() const { return gameState; }
  // value: for Playing, the revive flag (bool); ignored by the other states.
  void SetGameState(eGameState state, std::any value = {});

  virtual engine::Task LoadingState();
  virtual engine::Task PrepareState();
  virtual engine::Task PlayingState(bool revive);
  virtual engine::Task GameOverState();

  static inline engine::Event<> OnPrepareState;
  static inline engine::Event<> OnPlayingState;

 protected:
  eGameState gameState = eGameState::None;
  engine::TaskHandle preTask;
};

}  // namespace reef
