#pragma once
// MenuView: what the game's model (the run, the fish, the player system) tells the main menu:
// points, scores, experience, the challenge, the near-miss words and the tutorial. The menu
// panel (ui/UIMenu) implements it; the model reaches it as FrameWork::Menu().
#include "engine/core/Math.h"

namespace reef {

class PauseOverlay;

class MenuView {
 public:
  // The menu object is shown (it stays shown from the first Prepare on).
  virtual bool Shown() const = 0;
  virtual void UpdatePoint(int prePoint, int curPoint) = 0;
  virtual void ShowPointEffect() = 0;
  virtual void UpdateScore(bool bBest) = 0;
  virtual void UpdateExp() = 0;
  virtual void UpdateChallenge(int index, int curValue, int maxValue) = 0;
  virtual void HideChallenge() = 0;
  virtual void ChallengeCompleted() = 0;
  // The near-miss word of a sensor kind (0 "Good", 1 "Excellent", 2 "Great"), and its end.
  virtual void ShowTest(int colType) = 0;
  virtual void HideTest() = 0;
  virtual void ShowTutorial() = 0;
  // No other shown panel is over the menu (the pause card's keys wait for the settings to close).
  virtual bool OnTop() const = 0;
  // A scallop taken during a run at a world position; the crash's flash; the result card of the
  // run just credited; the pause card over a paused run, its buttons acting on `pause`.
  virtual void RunPointGained(int value, engine::Vector3 worldPosition) = 0;
  virtual void CrashFlash() = 0;
  virtual void ShowResult() = 0;
  virtual void ShowPause(bool shown, PauseOverlay* pause) = 0;

 protected:
  ~MenuView() = default;
};

}  // namespace reef
