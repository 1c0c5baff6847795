#pragma once
// PlayerSystem: the player's saved profile (scores, points, selected fish, steering sensitivity,
// level, experience, challenge position, owned fish), the level-up and challenge tasks, and the 30
// fish objects. Reached as FrameWork::gPlayer by the game run, the panels and the ranking client.
// Every profile setter writes its key to the preference store at once; nothing is saved at quit.
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/Obscured.h"
#include "framework/gmISystem.h"
#include "player/eChallengeType.h"

namespace engine {
class GameObject;
class SecurePrefs;
}  // namespace engine

namespace reef {

class gmTable;

class PlayerSystem : public gmISystem {
  ENGINE_COMPONENT(PlayerSystem)
 public:
  std::string_view SystemKind() const override { return "PlayerSystem"; }
  static constexpr int kFishCount = 30;
  static constexpr int kMaxLevel = 20;
  static constexpr float kDefaultControlValue = 0.16f;  // steering multiplier of a new profile

  // Preference keys of the profile.
  static constexpr std::string_view kBestScoreKey = "BestScore";
  static constexpr std::string_view kLastScoreKey = "LastScore";
  static constexpr std::string_view kFishIdKey = "FishID";
  static constexpr std::string_view kPointKey = "Point";
  static constexpr std::string_view kControlValueKey = "ControlValue";
  static constexpr std::string_view kLevelKey = "Level";
  static constexpr std::string_view kExpKey = "Exp";
  static constexpr std::string_view kChallengeKey = "Challenge";
  static constexpr std::string_view kMyFishListKey = "MyFishList";

  void Init() override;
  // Reads the profile straight into the fields (no setter runs, nothing is written).
  engine::Task SysRestore() override;

  // ---- profile --------------------------------------------------------------------------
  int BestScore() const { return _bestScore; }
  // Clamped to 0..INT_MAX, saved, the menu's score labels refreshed. A lower value is kept too.
  void SetBestScore(int v);
  int LastScore() const { return _lastScore; }
  // Clamped, saved; a time above the best becomes the best and is submitted to the ranking.
  void SetLastScore(int v);
  int CurrentFishId() const { return _currentFishId; }
  // Hides the old fish, clamps to 1..30, saves "FishID", shows the new fish, the camera follows.
  void SetCurrentFishId(int v);
  int Point() const { return _point; }
  // Saved unclamped; the active menu animates the change (and a gain of 50 or more sparkles).
  void SetPoint(int v);
  // The steering sensitivity on the settings slider's scale 0..1 (the stored multiplier is 0.1..0.3).
  float ControlValue() const { return (_controlValue - 0.1f) * 5.0f; }
  void SetControlValue(float sliderValue);
  // Applies the stored multiplier to the selected fish's steering.
  void SetControlValue();
  int Level() const { return _level; }
  // Clamped to 1..20 and saved; nothing else.
  void SetLevel(int v);
  float Exp() const { return _exp; }
  // Below level 20 starts a level-up task (which saves "Exp" when it ends); at 20 saves at once.
  void SetExp(float v);

  // The ranking client hands this over with a score submission; it only logs the reply.
  void OnCompleteScore(std::string res);

  // ---- levels and challenges ------------------------------------------------------------
  // Turns experience into levels, one level (and one level-up panel) after the other.
  engine::Task CoLevelUp();
  // Whether a level-up task is still running (experience is written when it ends).
  bool LevelingUp() const { return levelUpTasks_ > 0; }
  // Starts CoUpdateChallenge as its own task and returns (the store and level-up panels close).
  void UpdateChallenge();
  // Shows the current challenge, and pays and moves on when its target is reached.
  engine::Task CoUpdateChallenge();
  // The player's part of the game's Prepare: challenge update, then the run's points and
  // experience are added 0.3 seconds later.
  engine::Task PrepareState();
  bool IsChallenge(eChallengeType kind) const { return challengeType == static_cast<int>(kind); }
  // Counts `by` towards the current challenge when it is of `kind` (the one way progress is
  // counted); true when it was.
  bool CountChallenge(eChallengeType kind, int by = 1);

  // ---- fish collection ------------------------------------------------------------------
  // Owns fish `id`: the list is saved and the fish becomes the selected one. An id outside
  // 1..30 (BuyRandomFish's -1) is ignored with a warning.
  void AddMyFish(int id);
  int MyFishCount() const { return static_cast<int>(myfishList.size()); }
  bool IsMyFish(int id) const;
  const std::vector<engine::ObscuredInt>& MyFishList() const { return myfishList; }
  // (owned − level) × 200 + 200.
  int GetRandomPrice() const;
  // A random fish not owned yet (changes nothing); -1 when every fish is owned.
  int BuyRandomFish() const;
  // A random owned fish other than `id`, or -1.
  int GetRandomFish(int id) const;
  // The object of fish `id` (1..30), or nullptr when there is none (not loaded, out of range).
  engine::GameObject* GetFish(int id) const;
  engine::GameObject* GetPlayer() const { return GetFish(_currentFishId); }
  // Activates the selected fish and gives it the saved steering sensitivity.
  void SetPlayer();
  // The selected fish back at the play position, unrotated, at scale 1.
  void ResetPositionPlayer();
  // One point pickup: the selected fish grows by 1.1 in y and z, up to 3.
  void SizeUp();
  // Moves every fish to the store / level-up view (true) or back to the play position (false).
  void SetFishViewStore(bool bStore);
  // Creates the 30 fish objects once, raising the loading bar by 2 per fish, then selects the
  // saved fish.
  engine::Task LoadingState();
  const std::vector<engine::GameObject*>& FishList() const { return _fishList; }

  // ---- challenge state (counted with CountChallenge; reset by the run) -----------------------
  engine::ObscuredInt challengeType = 0;      // eChallengeType of the current challenge
  engine::ObscuredInt challengeCurValue = 0;  // progress; not saved
  engine::ObscuredInt ChallengeIndex = 1;     // row of the "challenge" table; saved as "Challenge"
  engine::ObscuredInt _challengeMaxValue = 0; // target of the current challenge

 private:
  int levelUpTasks_ = 0;
  static engine::SecurePrefs& Store();
  static gmTable* Table(std::string_view name);
  void RestoreFishList();
  void LoadChallengeRow(const gmTable& table);

  // Calls into other parts of the game, each in one place.
  void RefreshMenuScore(bool bBest);
  void RefreshMenuPoint(int prePoint, int curPoint);
  void RefreshMenuExp();
  void ShowMenuChallenge(int index, int curValue, int maxValue);
  void HideMenuChallenge();
  void SubmitBestScore(int clearTime);
  void FollowWithCamera(engine::GameObject* fish, bool setDist);
  void ApplySteering(engine::GameObject* fish);
  // The level-up panel: show it, let it grant its fish, and whether it is still open.
  void ShowLevelUpPanel();
  void GrantLevelUpFish();
  bool LevelUpPanelOpen() const;
  int RunPoint() const;
  float RunExp() const;

  std::vector<engine::ObscuredInt> myfishList;
  engine::ObscuredInt _bestScore = 0;
  engine::ObscuredInt _lastScore = 0;
  engine::ObscuredInt _currentFishId = 0;
  engine::ObscuredInt _point = 0;
  float _controlValue = 0.0f;
  engine::ObscuredInt _level = 0;
  engine::ObscuredFloat _exp = 0.0f;
  std::vector<engine::GameObject*> _fishList;  // position id − 1; nullptr where a fish failed to load
};

}  // namespace reef
