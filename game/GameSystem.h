#pragma once
// GameSystem: owns the game state and runs one task per state (Loading, Prepare, Playing,
// GameOver); holds the run's counters (play time, points, experience, revives left), the course
// speed, the fog cycle and the game-level pause. Other parts change the state only through
// SetGameState; the menu and the camera switcher listen to OnPrepareState / OnPlayingState.
#include <any>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/prefs/Obscured.h"
#include "framework/EngineEvent.h"
#include "framework/gmISystem.h"
#include "game/RunReplay.h"
#include "game/eGameState.h"

namespace engine {
class Animator;
}

namespace reef {

class Area;
class ScrollingUVs;

class GameSystem : public gmISystem {
  ENGINE_COMPONENT(GameSystem)
 public:
  std::string_view SystemKind() const override { return "GameSystem"; }
  GameSystem();
  // The course objects belong to the running game and are not copied with the component.
  GameSystem(const GameSystem& o);

  // A revive is offered after a crash in a run longer than this (whole seconds).
  static constexpr int kReviveMinPlayTime = 20;
  // The revive rule, the one place it is stated: the run that just crashed lasted longer than
  // kReviveMinPlayTime and has a revive left. The revive panel offers one (with a video ready)
  // and a played-back run takes its recorded revive only then.
  bool ReviveEarned() const { return GetPlayTime() > kReviveMinPlayTime && reviveCount != 0; }

  // Also puts the game clock on whole-microsecond steps and the run recorder into the frame.
  void Init() override;
  // Reads the tutorial flag, marks the system available and waits one frame.
  engine::Task SysRestore() override;

  // The course speed in world units per second (set in the scene, never changed by code).
  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }

  eGameState GetGameState() const { return gameState; }
  // value: for Playing, the revive flag (bool: false a new run, true the resumption of the run
  // that just ended); ignored by the other states.
  void SetGameState(eGameState state, std::any value = {});

  // The run's play time in whole seconds: the score.
  int GetPlayTime() const;
  float PlayTime() const { return playTime; }

  // The game's own pause: 0 while paused by GamePause, 1 otherwise.
  float GetTimeScale() const { return timeScale; }
  // Stops the game clock and pauses every playing sound; the state and its task stay as they are.
  void GamePause();
  // Runs the game clock again and resumes the paused sounds.
  void GamePlay();

  // Ends the run in play (or the crash being shown) and goes back to the menu, as a crash without
  // a revive would (the course is cleared; the run's points and experience are credited at
  // Prepare). Nothing outside Playing and GameOver.
  void QuitRun();
  // The revive the player took: the crashed run goes on from the start of the next frame.
  void ContinueRun() { runs_.QueueRevive(); }

  virtual engine::Task LoadingState();
  virtual engine::Task PrepareState();
  virtual engine::Task PlayingState(bool revive);
  virtual engine::Task GameOverState();

  // Course: builds the ground, the start area and every course area (once, while loading).
  engine::Task LoadGround();
  // Grows the pool of areas when due and starts a randomly chosen free one.
  void CreateNextArea();

  // Course objects, as loaded.
  engine::GameObject* Ground() const { return _ground; }
  Area* StartArea() const { return _startArea; }
  const std::vector<Area*>& AreaList() const { return _areaList; }
  const std::vector<Area*>& ActiveAreaList() const { return _activeAreaList; }
  // The ground's scrolling background layer (nullptr before loading).
  ScrollingUVs* GroundScroll() const;

  bool Tutorial() const { return tutorial; }
  // The tutorial flag for the next run, not saved (a played-back run takes its recording's).
  void SetTutorial(bool shown) { tutorial = shown; }
  // True once Prepare has settled the last run (the menu may start the next one).
  bool Settled() const { return settled_; }
  // The run recorder and playback; the course draws from its stream.
  RunReplay& Runs() { return runs_; }
  const std::vector<engine::Color>& FogColors() const { return fogColors; }
  void SetFogColors(std::vector<engine::Color> colors) { fogColors = std::move(colors); }
  // The scene's tint for each entry of fogColors (RenderSettings::Tint; the obstacles that
  // follow it are shaded to stand out from that water), changing with the fog; none: no tint.
  const std::vector<engine::Color>& FogTints() const { return fogTints; }
  void SetFogTints(std::vector<engine::Color> tints) { fogTints = std::move(tints); }
  int FogIndex() const { return fogIndex; }
  float FogLerpTime() const { return _fogLerpTime; }
  void SetFogLerpTime(float v) { _fogLerpTime = v; }

  // Raised as the game enters Prepare / Playing; the handlers are the current engine's.
  static inline EngineEvent<> OnPrepareState;
  static inline EngineEvent<> OnPlayingState;

  // Revives left in this run (1 at each Prepare).
  engine::Obscured<int> reviveCount = 1;
  // Points collected in this run.
  engine::Obscured<int> Point = 0;
  // Experience earned in this run: 1 per whole second of play and 1 per pickup.
  engine::Obscured<float> Exp = 0.0f;
  // 1 while running, 0 while paused by GamePause.
  float timeScale = 1.0f;

 protected:
  engine::Obscured<float> _speed = 0.001f;
  // The run's clock in whole microseconds of game time: a difference of exact sums, so that the
  // run's time does not depend on how long the game has been running.
  std::int64_t startTime = 0;
  std::int64_t playMicros_ = 0;
  engine::Obscured<float> playTime = 0.0f;
  eGameState gameState = eGameState::None;

  engine::GameObject* _ground = nullptr;
  Area* _startArea = nullptr;
  std::vector<Area*> _areaList;
  std::vector<Area*> _activeAreaList;

  float _fogLerpTime = 10.0f;
  bool tutorial = false;
  std::vector<engine::Color> fogColors;
  std::vector<engine::Color> fogTints;
  int fogIndex = 0;
  engine::TaskHandle preTask;

 private:
  void SetGroundScroll(float speed) const;
  void FreezeCourse(bool frozen);
  // Puts the start area and the areas in use away, ready for the next run.
  void ClearCourse();
  void RewindCourse();
  void MenuShowTutorial();
  void MenuChallengeCompleted();
  RunReplay runs_;
  bool settled_ = false;
  bool courseCleared_ = true;  // false from a crash until its course is put away
  std::vector<Area*> freeAreas_;  // scratch of CreateNextArea, kept to avoid allocating per area
  mutable std::vector<ScrollingUVs*> groundLayers_;  // scratch of SetGroundScroll
  std::vector<engine::Animator*> animators_;         // scratch of RewindCourse
};

}  // namespace reef
