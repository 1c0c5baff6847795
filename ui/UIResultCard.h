#pragma once
// UIResultCard: the card the menu shows after a run once the run is credited: the run's time,
// the best time, the points and experience gained and the current challenge's progress, with a
// celebration on a new best (headline, sound, burst). "Again" starts the next run at once; "Menu"
// (or Escape) puts the card away. It sits on the "Result" group of the "_Menu" panel; UIMenu
// drives it.
#include <functional>

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/tween/Tween.h"

namespace engine {
class UILabel;
class UIButton;
class UIProgressBar;
class UISprite;
}  // namespace engine

namespace reef {

class UIResultCard : public engine::Behaviour {
  ENGINE_COMPONENT(UIResultCard)
 public:
  // What one run left behind, read as the menu comes back (before the run is credited).
  struct Run {
    int seconds = 0;
    int bestBefore = 0;
    int points = 0;
    float exp = 0;
    bool NewBest() const { return seconds > bestBefore; }
  };

  // The string ids of the card's own texts.
  static constexpr int kNewBestMid = 120, kRunOverMid = 121, kExpMid = 124;
  static constexpr float kPopSeconds = 0.25f, kBurstSeconds = 1.1f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Fills the card from `run` and the menu's challenge line, and brings it up (the object is
  // activated); a new best celebrates.
  void Show(const Run& run, float challengeFraction);
  void Hide();
  // Writes the figures and the challenge line again (a language change, a challenge update).
  void Refresh();
  void SetChallengeProgress(float fraction);
  bool Shown() const;
  const Run& LastRun() const { return run_; }

  // Called when "Again" and "Menu" are pressed (the menu sets them).
  std::function<void()> onAgain, onClose;

  engine::UIButton* AgainButton() const { return btnAgain_; }

 private:
  engine::UILabel* lbHeadline_ = nullptr;
  engine::UILabel* lbTime_ = nullptr;
  engine::UILabel* lbBest_ = nullptr;
  engine::UILabel* lbPoints_ = nullptr;
  engine::UILabel* lbExp_ = nullptr;
  engine::UILabel* lbExpCaption_ = nullptr;
  engine::UILabel* lbChallenge_ = nullptr;
  engine::UIProgressBar* pbChallenge_ = nullptr;
  engine::UIButton* btnAgain_ = nullptr;
  engine::UIButton* btnMenu_ = nullptr;
  // The new-best burst: the "Confetti" bits fly out from the headline along fixed directions
  // (nothing random: the same burst every time) and fade on the game clock.
  void Burst();
  std::vector<engine::UISprite*> confetti_;
  std::vector<engine::Tween> confettiTweens_;
  engine::Tween pop_;
  Run run_;
  engine::EventToken languageToken_ = 0;
  bool bound_ = false;
};

}  // namespace reef
