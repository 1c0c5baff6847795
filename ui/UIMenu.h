#pragma once
// UIMenu: the "_Menu" panel, shown from the first Prepare on and never hidden: the title group
// with the start, ranking, store and options buttons between runs, the survival time during a
// run, and at all times points, level and experience, the current challenge and the scores.
// The player system, the game states and the fish drive it through its public operations.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "framework/MenuView.h"
#include "game/RunReplay.h"
#include "ui/UIBase.h"
#include "ui/UIResultCard.h"

namespace engine {
class UILabel;
class UISprite;
class UIProgressBar;
class UIButton;
class UIWidget;
class ParticleSystem;
}  // namespace engine

namespace reef {

class PauseOverlay;

class UIMenu : public UIBase, public MenuView {
  ENGINE_COMPONENT(UIMenu)
 public:
  UIMenu() = default;
  UIMenu(const UIMenu& o);
  // The registered "_Menu" panel's UIMenu, or nullptr (no UI system or no menu yet).
  static UIMenu* Get();

  // Button handlers (bound to the template's buttons when the panel is created).
  void OnStart();
  void OnRank();
  void OnStore();
  void OnOption();
  void OnRate();
  void OnAds();
  // "Watch last run" / "Watch best run": the kept replay through the game, with a "Replay" badge
  // and its Leave button (Escape leaves too).
  void OnWatchLast() { Watch(false); }
  void OnWatchBest() { Watch(true); }
  void OnLeaveReplay();
  // Another run (a ranked player's, from the ranking) through the same playback; `after` runs
  // once it has ended and the menu is back. False (logged) when it cannot be played now.
  bool WatchReplay(Replay replay, std::function<void()> after);

  bool Shown() const override { return GetGameObject().ActiveSelf(); }
  bool OnTop() const override { return IsTopPanel(); }

  // Game-state listeners (subscribed while the panel object is active).
  void OnPrepareState();
  void OnPlayingState();

  void UpdatePoint(int prePoint, int curPoint) override;
  void ShowPointEffect() override;
  void UpdateScore(bool bBest) override;
  static constexpr int kBestMid = 5, kScoreMid = 6;
  void UpdateExp() override;
  void UpdateLevelUpBonusState();
  void ShowLevelUpBonus(bool fish, bool point);
  void UpdateChallenge(int index, int curValue, int maxValue) override;
  void HideChallenge() override;
  // The current challenge as the menu writes it ("Play 3 times (1/3)"), and its progress 0..1.
  std::string ChallengeLine() const;
  float ChallengeFraction() const;
  void ChallengeCompleted() override;
  void ShowTest(int colType) override;
  void HideTest() override;
  void ShowTutorial() override;
  // A scallop taken during a run: the point box counts the run's points up to the game's count
  // and "+value" pops where it was taken (a world position, seen by the game camera).
  void RunPointGained(int value, engine::Vector3 worldPosition) override;
  static constexpr float kPopSeconds = 0.7f, kPopRise = 70.0f;
  // The pause card over a paused run (the run dimmed; Resume, Settings, Quit to menu); its
  // buttons act on `pause`.
  void ShowPause(bool shown, PauseOverlay* pause) override;
  bool PauseShown() const;
  // The crash: a bright flash over the whole screen that fades on the game clock.
  void CrashFlash() override;
  // The result card of the run that just ended, once the run is credited (the game system calls
  // it at the end of Prepare); nothing when no run was played since the last one.
  void ShowResult() override;
  UIResultCard* ResultCard() const { return resultCard_; }
  // "Menu" on the result card (or Escape): the card goes, the title group comes.
  void CloseResult();
  static constexpr float kFlashAlpha = 0.7f, kFlashSeconds = 0.35f;
  // Out of sight (alpha 0) while a panel's fish view fills the screen between its bands (the
  // store, the level-up reward): the offer buttons and captions would float over the fish.
  void SetCovered(bool covered);

  // Two scale tweens: to uniform scale s over 0.2 s, back to 1 over 0.2 s after 0.3 s.
  static void Pulse(engine::Transform& t, float s = 1.3f);
  // A float in its shortest general form ("130", "12.5").
  static std::string ShortFloat(float value);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // The run's time: after the frame's tasks, so the label shows the second the clock reached in
  // this very frame.
  void LateUpdate() override;
  void RemapReferences(const engine::ObjectMap& map) override;

  // Buttons, set in the template.
  engine::UIButton* btnStart = nullptr;
  engine::UIButton* btnRank = nullptr;
  engine::UIButton* btnStore = nullptr;
  engine::UIButton* btnOption = nullptr;
  engine::UIButton* btnRate = nullptr;
  engine::UIButton* btnAds = nullptr;
  engine::UIButton* btnWatchLast = nullptr;
  engine::UIButton* btnWatchBest = nullptr;
  engine::UIButton* btnLeaveReplay = nullptr;
  engine::GameObject* _replayBadge = nullptr;
  void Watch(bool best);
  void ShowWatchButtons();
  using Arming = std::function<bool(std::function<void()> start, std::function<void(const ReplayVerdict&)> ended)>;
  bool Play(const Arming& arm, std::function<void()> after);

  engine::UILabel* _lbPoint = nullptr;
  engine::GameObject* _rateUs = nullptr;
  engine::GameObject* _ads = nullptr;
  engine::UILabel* _lbTime = nullptr;
  engine::UILabel* _lbLevel = nullptr;
  engine::UIProgressBar* _pbLevel = nullptr;
  engine::UISprite* _spFishThumb = nullptr;
  engine::UISprite* _spPoint = nullptr;
  engine::GameObject* _transPre = nullptr;
  engine::GameObject* _finger = nullptr;
  engine::ParticleSystem* _psPoint = nullptr;
  engine::UISprite* _spLvFish = nullptr;
  engine::UISprite* _spLvPoint = nullptr;
  engine::UILabel* _lbChallenge = nullptr;
  engine::UILabel* _lbGood = nullptr;
  engine::UILabel* _lbExcellent = nullptr;
  engine::UILabel* _lbGreat = nullptr;
  engine::UILabel* _lbExp = nullptr;
  engine::UILabel* _lbLastScore = nullptr;
  engine::UILabel* _lbBestScore = nullptr;
  engine::UIProgressBar* _chalProgress = nullptr;
  engine::UILabel* _lbCCText = nullptr;
  engine::UISprite* _spFlash = nullptr;
  UIResultCard* resultCard_ = nullptr;
  engine::UILabel* _lbTimeCaption = nullptr;
  engine::GameObject* pauseCard_ = nullptr;
  // "Notice": one line under the title while the profile is not being saved, or was set aside.
  engine::UILabel* _lbNotice = nullptr;

 protected:
  void Awake() override;

 private:
  void BindButtons();
  bool OnKey(const SDL_KeyboardEvent& key) override;
  engine::Tween pointTween_;
  engine::Tween levelTween_;
  engine::Tween challengeTween_;
  engine::Tween flashTween_;
  // What only the menu shows (level, experience, scores): out of sight during a run.
  void ShowMenuOnly(bool shown);
  std::vector<engine::UIWidget*> menuOnly_;
  // The point box during a run: the run's points, counted up.
  void ShowPoints(int value);
  int shownPoints_ = 0;
  struct Pop {
    engine::UILabel* label;
    engine::Tween rise, fade;
  };
  std::vector<Pop> pops_;
  size_t nextPop_ = 0;
  PauseOverlay* pause_ = nullptr;
  bool fingerPaused_ = false;  // the tutorial hint was up when the pause card came
  engine::EventToken prepareToken_ = 0, playingToken_ = 0, languageToken_ = 0;
  bool listening_ = false;
  // The picture beside the level bar follows the fish in play (its store icon).
  void ShowThumbFish(int fishId);
  int thumbFish_ = 0;
  // The challenge shown last, written again in a new language.
  void SetChallengeText();
  int challengeIndex_ = 0, challengeCur_ = 0, challengeMax_ = 0;
  bool buttonsBound_ = false;
  // A run was played since the menu came last; what it left, until the card shows it.
  bool runPlayed_ = false, resultDue_ = false;
  UIResultCard::Run pendingRun_;
  int shownTime_ = -1;
  // The profile store's problem shown in the notice line (-1: to be written again).
  void UpdateNotice();
  int shownProblem_ = -1;
};

}  // namespace reef
