#pragma once
// StubGame: the game system for tests without the course: its state tasks do nothing unless a
// test asks for the real ones, and it opens the run's counters and course lists to the test.
// The game tests, the revive panel's tests and the menu scene use it.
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
