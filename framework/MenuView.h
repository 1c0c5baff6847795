#pragma once
// MenuView: what the game's model (the run, the fish, the player system) tells the main menu:
// points, scores, experience, the challenge, the near-miss words and the tutorial. The menu
// panel (ui/UIMenu) implements it; the model reaches it as FrameWork::Menu().
namespace reef {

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

 protected:
  ~MenuView() = default;
};

}  // namespace reef
