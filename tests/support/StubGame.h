#pragma once
// StubGame: the game system for tests that need one without the course. Its state tasks do
// nothing unless a test asks for the real ones (RealStates), so a test sets the state and the
// run's counters itself; it opens the course lists and the run's time to the test and notes
// whether the last Playing was a revive. The game, ui, online and player tests share it.
#include <vector>

#include "engine/task/Task.h"
#include "game/GameSystem.h"

namespace reef::test {

class StubGame : public GameSystem {
  ENGINE_COMPONENT(StubGame)
 public:
  // The real state tasks from now on (the game's own timeline on whatever course the test set).
  void RealStates(bool real = true) { real_ = real; }

  engine::Task LoadingState() override { return real_ ? GameSystem::LoadingState() : Nothing(); }
  engine::Task PrepareState() override { return real_ ? GameSystem::PrepareState() : Nothing(); }
  engine::Task PlayingState(bool revive) override {
    lastRevive = revive;
    return real_ ? GameSystem::PlayingState(revive) : Nothing();
  }
  engine::Task GameOverState() override { return real_ ? GameSystem::GameOverState() : Nothing(); }

  void SetPlayTime(float seconds) { playTime = seconds; }
  void SetStartArea(Area* a) { _startArea = a; }
  std::vector<Area*>& Areas() { return _areaList; }
  std::vector<Area*>& Pool() { return _activeAreaList; }

  bool lastRevive = false;

 private:
  static engine::Task Nothing() { co_return; }
  bool real_ = false;
};

}  // namespace reef::test
