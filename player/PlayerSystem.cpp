/*
 * Keeps the player's progress in memory and in the preference store, and runs what follows from a
 * change. SysRestore fills the fields first; LoadingState later builds the fish objects and
 * selects the saved one. After a run, PrepareState feeds points and experience through the same
 * setters that challenge rewards use, and experience starts CoLevelUp. The tasks share the fields
 * across frames, so each reads them again after a wait. Missing menus, panels, cameras or fish are
 * tolerated: the visible effect is skipped while the profile still changes.
 */
#include "player/PlayerSystem.h"

#include "engine/asset/ComponentRegistry.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "data/gmResourceSystem.h"
#include "data/gmTable.h"
#include "data/gmTableSystem.h"
#include "engine/asset/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/CollectionSerializer.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/UIAtlas.h"
#include "framework/FrameWork.h"
#include "framework/gmPlayerPrefs.h"
#include "framework/MenuView.h"
#include "game/CameraController.h"
#include "game/GameSystem.h"
#include "game/MyManualTranslate2D.h"
#include "online/ClientNetManager.h"
#include "player/FishIcons.h"

namespace reef {
namespace {

constexpr engine::Vector3 kPlayPosition{0.0f, -0.2f, 0.0f};
constexpr engine::Vector3 kStoreViewPosition{0.0f, -100.0f, 0.0f};
constexpr int kLoadingPercentPerFish = 2;
constexpr const char* kLevelUpPanel = "_LevelUp";

// Fish ids start at 1 while _fishList starts at 0, so an id must pass this test before id - 1 is
// used as a position.
bool ValidFishId(int id) { return id >= 1 && id <= PlayerSystem::kFishCount; }

}  // namespace

void PlayerSystem::Init() {
  systemName = "PlayerSystem";
  FrameWork::gPlayer = this;  // the framework's handle to this system
  isInit = true;
}

engine::SecurePrefs& PlayerSystem::Store() { return engine::SecurePrefs::Default(); }

gmTable* PlayerSystem::Table(std::string_view name) {
  // Returns null both before the table system exists and for an unknown name; callers test for it.
  gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable(name) : nullptr;
  if (!table) engine::Log::Warning("PlayerSystem: the table \"{}\" is missing", name);
  return table;
}

// ---- restore ---------------------------------------------------------------------------------

engine::Task PlayerSystem::SysRestore() {
  engine::SecurePrefs& prefs = Store();
  if (!prefs.MovedAsideTo().empty())
    engine::Log::Warning("PlayerSystem: the saved profile was damaged and is kept aside as {}; starting from a new "
                         "profile",
                         prefs.MovedAsideTo().filename().string());
  if (!prefs.Persistent())
    engine::Log::Warning("PlayerSystem: the profile store cannot be written; progress is kept for this session only");

  _controlValue = prefs.GetFloat(kControlValueKey, kDefaultControlValue);
  _point = prefs.GetInt(kPointKey, 0);
  int level = prefs.GetInt(kLevelKey, 1);
  // The level selects a row of the "exp" table, so it is brought into range before anything uses
  // it: a saved 25 becomes 20. The corrected value reaches the store only with the next SetLevel.
  if (level < 1 || level > kMaxLevel) {
    engine::Log::Warning("PlayerSystem: the saved level {} is out of 1..{}; using {}", level, kMaxLevel,
                         std::clamp(level, 1, kMaxLevel));
    level = std::clamp(level, 1, kMaxLevel);
  }
  _level = level;
  _exp = prefs.GetFloat(kExpKey, 0.0f);
  ChallengeIndex = prefs.GetInt(kChallengeKey, 1);
  _bestScore = prefs.GetInt(kBestScoreKey, 0);
  _lastScore = prefs.GetInt(kLastScoreKey, 0);
  // The selected fish is not restored here. LoadingState reads it once the objects exist; until
  // then the initial _currentFishId of 0 makes GetPlayer() return null.
  RestoreFishList();
  std::string fish;
  for (const engine::ObscuredInt& id : myfishList) fish += (fish.empty() ? "" : ",") + std::to_string(static_cast<int>(id));
  engine::Log::Info("PlayerSystem: profile restored: best {} s, points {}, level {}, challenge {}, fish {}",
                    static_cast<int>(_bestScore), static_cast<int>(_point), static_cast<int>(_level),
                    static_cast<int>(ChallengeIndex), fish);

  isAvailable = true;
  co_await engine::NextFrame{};
}

void PlayerSystem::RestoreFishList() {
  std::vector<engine::ObscuredInt> stored;
  // A list that cannot be read leaves `stored` empty, so the code below ends with fish 1 alone.
  try {
    stored = gmPlayerPrefs::LoadList<engine::ObscuredInt>(kMyFishListKey);
  } catch (const engine::SerializationError& e) {
    engine::Log::Warning("PlayerSystem: the owned-fish list cannot be read ({}); starting with fish 1", e.what());
  }
  // Only fish 1..30, each once, in the order they were obtained.
  myfishList.clear();
  myfishList.reserve(stored.size() + 1);
  int dropped = 0;
  for (const engine::ObscuredInt& id : stored) {
    // IsMyFish looks at the list being built, which is how repeats are found. A stored 3, 3, 40, 5
    // becomes 3, 5 with two dropped, and fish 1 is then appended.
    if (!ValidFishId(id) || IsMyFish(id)) {
      ++dropped;
      continue;
    }
    myfishList.push_back(id);
  }
  if (dropped > 0)
    engine::Log::Warning("PlayerSystem: {} entries of the owned-fish list were out of 1..{} or repeated and are "
                         "left out",
                         dropped, kFishCount);
  if (!IsMyFish(1)) myfishList.emplace_back(1);  // saved with the next new fish
}

// ---- profile setters ---------------------------------------------------------------------------

void PlayerSystem::SetBestScore(int v) {
  _bestScore = std::max(v, 0);
  Store().SetInt(kBestScoreKey, _bestScore);
  RefreshMenuScore(true);
}

void PlayerSystem::SetLastScore(int v) {
  _lastScore = std::max(v, 0);
  Store().SetInt(kLastScoreKey, _lastScore);
  // Equalling the best is not a new record: with a best of 90, a time of 90 only refreshes the
  // menu, while 95 is saved as the best and submitted.
  if (_lastScore <= _bestScore) {
    RefreshMenuScore(false);
    return;
  }
  SetBestScore(_lastScore);
  SubmitBestScore(_bestScore);
}

void PlayerSystem::SetCurrentFishId(int v) {
  // Must come before the id changes, because GetPlayer() resolves through _currentFishId;
  // afterwards the old fish could no longer be found and would stay visible.
  if (engine::GameObject* old = GetPlayer()) old->SetActive(false);
  _currentFishId = std::clamp(v, 1, kFishCount);
  Store().SetInt(kFishIdKey, _currentFishId);
  SetPlayer();
  FollowWithCamera(GetPlayer(), false);
}

void PlayerSystem::SetPoint(int v) {
  // Read before the overwrite, since the menu needs both ends of the change to animate it.
  int prePoint = _point;
  _point = v;
  Store().SetInt(kPointKey, v);
  RefreshMenuPoint(prePoint, v);
}

void PlayerSystem::SetControlValue(float sliderValue) {
  // The inverse of ControlValue(): a slider at 0.3 gives 0.3 / 5 + 0.1 = 0.16, the multiplier of a
  // new profile.
  _controlValue = sliderValue / 5.0f + 0.1f;
  Store().SetFloat(kControlValueKey, _controlValue);
  SetControlValue();
}

void PlayerSystem::SetControlValue() { ApplySteering(GetPlayer()); }

void PlayerSystem::SetLevel(int v) {
  _level = std::clamp(v, 1, kMaxLevel);
  Store().SetInt(kLevelKey, _level);
}

void PlayerSystem::SetExp(float v) {
  // The new amount is visible through Exp() at once, even though levels and saving may follow over
  // later frames.
  _exp = v;
  if (_level >= kMaxLevel) {
    Store().SetFloat(kExpKey, _exp);
    return;
  }
  StartTask(CoLevelUp(), "PlayerSystem.CoLevelUp");
}

void PlayerSystem::OnCompleteScore(std::string res) { engine::Log::Info("OnCompleteScore {}", res); }

// ---- levels and challenges -----------------------------------------------------------------------

engine::Task PlayerSystem::CoLevelUp() {
  // Counts this task for LevelingUp(). The destructor lowers the count on every way out, including
  // a task destroyed while suspended. It is a count and not a flag because each SetExp below the
  // top level starts another task.
  struct Running {
    int& count;
    ~Running() { --count; }
  } running{++levelUpTasks_};
  gmTable* expTable = Table("exp");
  while (true) {
    // At the top level the experience only accumulates: nothing more to take away or to grant.
    if (!expTable || _level >= kMaxLevel) break;
    // Level and experience are read anew in each round, since SetExp may have added more during a
    // wait. With 250 experience and a threshold of 100, the level rises by one and 150 is measured
    // against the next row.
    const float threshold = expTable->ItemID2Value<float>(_level, "_Exp");
    if (_exp < threshold) break;
    SetLevel(_level + 1);
    // Uses the threshold read before SetLevel; reading the table again here would take the price
    // of the new level.
    _exp = _exp - threshold;
    RefreshMenuExp();
    // With every fish owned there is nothing to grant, so the level passes without a panel.
    if (MyFishCount() < kFishCount) {
      ShowLevelUpPanel();
      co_await engine::NextFrame{};
      GrantLevelUpFish();
      while (LevelUpPanelOpen()) co_await engine::NextFrame{};
    }
    co_await engine::NextFrame{};
  }
  RefreshMenuExp();
  // Also reached when the table is missing, so the experience is kept even if no level can be
  // worked out.
  Store().SetFloat(kExpKey, _exp);
}

void PlayerSystem::UpdateChallenge() { StartTask(CoUpdateChallenge(), "PlayerSystem.CoUpdateChallenge"); }

void PlayerSystem::LoadChallengeRow(const gmTable& table) {
  challengeType = table.ItemID2Value<std::int32_t>(ChallengeIndex, "_Type");
  _challengeMaxValue = table.ItemID2Value<std::int32_t>(ChallengeIndex, "_Value");
}

engine::Task PlayerSystem::CoUpdateChallenge() {
  gmTable* table = Table("challenge");
  if (!table) co_return;
  // ChallengeIndex counts from 1, so one above the item count means that all challenges are done:
  // with 40 rows, an index of 41 hides the display.
  if (table->GetItemCount() < ChallengeIndex) {
    HideMenuChallenge();
    co_return;
  }
  LoadChallengeRow(*table);
  // Progress may overshoot, so 7 counted towards a target of 5 is shown as 5. The inner max()
  // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
  challengeCurValue = std::clamp<int>(challengeCurValue, 0, std::max<int>(_challengeMaxValue, 0));
  co_await engine::WaitSeconds{0.3f};

  ShowMenuChallenge(ChallengeIndex, challengeCurValue, _challengeMaxValue);
  if (challengeCurValue < _challengeMaxValue) co_return;

  const int done = ChallengeIndex;
  SetExp(Exp() + table->ItemID2Value<float>(done, "_Exp"));
  SetPoint(Point() + table->ItemID2Value<std::int32_t>(done, "_Point"));
  // No wait lies between the target check and this step, so another update task cannot pay the
  // same challenge again. The index and the progress move on together, before the pause that
  // leaves the finished challenge on show.
  ChallengeIndex = done + 1;
  challengeCurValue = 0;
  Store().SetInt(kChallengeKey, ChallengeIndex);
  co_await engine::WaitSeconds{1.0f};

  if (table->GetItemCount() < ChallengeIndex) {
    // With no challenge left, this stops CountChallenge from counting progress for the kind just
    // completed.
    challengeType = static_cast<int>(eChallengeType::None);
    HideMenuChallenge();
    co_return;
  }
  LoadChallengeRow(*table);
  ShowMenuChallenge(ChallengeIndex, 0, _challengeMaxValue);
}

engine::Task PlayerSystem::PrepareState() {
  UpdateChallenge();
  co_await engine::WaitSeconds{0.3f};
  // The totals are read after the wait, so a challenge reward paid meanwhile is added to and not
  // overwritten.
  SetPoint(Point() + RunPoint());
  SetExp(Exp() + RunExp());
}

// ---- fish collection ---------------------------------------------------------------------------

void PlayerSystem::AddMyFish(int id) {
  // BuyRandomFish answers -1 when every fish is owned; no such id joins the list.
  if (!ValidFishId(id)) {
    engine::Log::Warning("PlayerSystem: there is no fish {} to own", id);
    return;
  }
  myfishList.emplace_back(id);
  // Writes the whole list, so a fish 1 added by RestoreFishList is stored here too. It comes
  // before SetCurrentFishId saves "FishID", so ownership reaches the store ahead of the selection.
  gmPlayerPrefs::SaveList(kMyFishListKey, myfishList);
  SetCurrentFishId(id);
}

bool PlayerSystem::IsMyFish(int id) const {
  return std::any_of(myfishList.begin(), myfishList.end(), [id](const engine::ObscuredInt& f) { return f == id; });
}

// Each fish owned raises the price by 200 and each level lowers it by 200: five fish at level 3
// give (5 - 3) * 200 + 200 = 600, and as many fish as levels give 200.
int PlayerSystem::GetRandomPrice() const { return (MyFishCount() - _level) * 200 + 200; }

int PlayerSystem::BuyRandomFish() const {
  gmTable* table = Table("fish");
  if (!table) return -1;
  // Candidates come from the table's rows, so an id without a row is not offered. A missing table
  // gives the same -1 as a full collection.
  std::vector<int> candidates;
  for (std::int32_t id : table->GetTableIDList())
    if (ValidFishId(id) && !IsMyFish(id)) candidates.push_back(id);
  if (candidates.empty()) return -1;
  return candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

int PlayerSystem::GetRandomFish(int id) const {
  std::vector<int> others(myfishList.begin(), myfishList.end());
  // Works on a copy, so the collection stays as it is. An id that is not owned removes nothing,
  // and owning only `id` leaves no choice and gives -1.
  if (auto it = std::find(others.begin(), others.end(), id); it != others.end()) others.erase(it);
  if (others.empty()) return -1;
  return others[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(others.size())))];
}

engine::GameObject* PlayerSystem::GetFish(int id) const {
  // The size test also covers the time before loading, when the list is empty and every id gives
  // null.
  if (id < 1 || static_cast<size_t>(id) > _fishList.size()) return nullptr;
  return _fishList[static_cast<size_t>(id - 1)];
}

void PlayerSystem::SetPlayer() {
  if (engine::GameObject* fish = GetPlayer()) fish->SetActive(true);
  // The steering component belongs to the fish object, so a newly selected fish needs the
  // multiplier applied to it.
  SetControlValue();
}

void PlayerSystem::ResetPositionPlayer() {
  engine::GameObject* fish = GetPlayer();
  if (!fish) return;
  engine::Transform& t = fish->GetTransform();
  t.SetPosition(kPlayPosition);
  t.SetRotation(engine::Quaternion{});
  t.SetLocalScale({1.0f, 1.0f, 1.0f});
}

void PlayerSystem::SizeUp() {
  engine::GameObject* fish = GetPlayer();
  if (!fish) return;
  engine::Transform& t = fish->GetTransform();
  // Growth compounds from the current scale while x is held at 1. Starting from 1, the eleventh
  // pickup gives about 2.85 and the twelfth reaches the cap of 3.
  engine::Vector3 s = t.LocalScale() * 1.1f;
  t.SetLocalScale({1.0f, std::clamp(s.y, 1.0f, 3.0f), std::clamp(s.z, 1.0f, 3.0f)});
}

void PlayerSystem::SetFishViewStore(bool bStore) {
  for (engine::GameObject* fish : _fishList) {
    if (!fish) continue;
    // The effect's object is switched on in both directions, when entering the store view and when
    // leaving it.
    if (auto* effect = fish->GetComponentInChildren<engine::ParticleSystem>(true)) effect->GetGameObject().SetActive(true);
    fish->GetTransform().SetPosition(bStore ? kStoreViewPosition : kPlayPosition);
  }
}

engine::Task PlayerSystem::LoadingState() {
  gmTable* table = Table("fish");
  gmResourceAccess* loader = FrameWork::gResource ? FrameWork::gResource->Load() : nullptr;
  if (_fishList.empty() && table && loader) {
    // All positions exist as null before loading starts, so rows may come in any order and a
    // failed fish leaves a gap without shifting the others.
    _fishList.assign(kFishCount, nullptr);
    // One template after the other; a fish that cannot be made is logged and left out.
    for (std::int32_t id : std::vector<std::int32_t>(table->GetTableIDList())) {
      std::string path = table->ItemID2Value<std::string>(id, "_ObjectPath");
      std::shared_ptr<engine::Template> tpl;
      co_await loader->LoadAssetAsync<engine::Template>(path, [&tpl](std::shared_ptr<engine::Template> t) {
        tpl = std::move(t);
      });
      // The range is tested first because the next branch uses the id as a position.
      if (!ValidFishId(id)) {
        engine::Log::Error("PlayerSystem: the fish table holds the id {}, outside 1..{}; left out", id, kFishCount);
      } else if (_fishList[static_cast<size_t>(id - 1)]) {
        engine::Log::Error("PlayerSystem: the fish table holds the id {} twice; the second is left out", id);
      } else if (!tpl) {
        engine::Log::Error("PlayerSystem: the template \"{}\" of fish {} is missing", path, id);
      } else {
        try {
          engine::GameObject* fish = engine::Instantiate(*tpl);
          fish->SetActive(false);
          // Stored before the icon is painted, so an exception from the painting costs the picture
          // but not the fish.
          _fishList[static_cast<size_t>(id - 1)] = fish;
          // Its picture in the store and on the cards, in the colours of this model.
          if (std::optional<FishIconColours> colours = FishIconColoursOf(*tpl))
            PaintFishIcon(engine::UIAtlas::Default(), table->ItemID2Value<std::string>(id, "_Icon"), id - 1, *colours);
        } catch (const std::exception& e) {
          engine::Log::Error("PlayerSystem: fish {} cannot be built from \"{}\": {}", id, path, e.what());
        }
      }
      // Counts failed and rejected rows too, so the bar does not stall on them: 30 rows add 60
      // percent.
      if (FrameWork::gPanels) FrameWork::gPanels->AddLoadingProgress(kLoadingPercentPerFish);
    }
  } else if (_fishList.empty()) {
    engine::Log::Error("PlayerSystem: the fish cannot be loaded (no fish table or no resource system)");
  }

  int fishId = Store().GetInt(kFishIdKey, 1);
  if (!ValidFishId(fishId)) {
    engine::Log::Warning("PlayerSystem: the saved fish {} is out of 1..{}; using {}", fishId, kFishCount,
                         std::clamp(fishId, 1, kFishCount));
    fishId = std::clamp(fishId, 1, kFishCount);
  }
  // Assigned directly and not through SetCurrentFishId, so loading neither hides another fish nor
  // writes the store.
  _currentFishId = fishId;
  SetPlayer();
  FollowWithCamera(GetPlayer(), true);
  RefreshMenuExp();
}

// ---- calls into other parts of the game -----------------------------------------------------------
// Each is the one place where the profile reaches a panel, the camera, the steering or the
// ranking client.

// The main menu's refreshes are wired when the menu lands.
void PlayerSystem::RefreshMenuScore(bool bBest) {
  if (MenuView* menu = FrameWork::Menu()) menu->UpdateScore(bBest);
}

void PlayerSystem::RefreshMenuPoint(int prePoint, int curPoint) {
  MenuView* menu = FrameWork::Menu();
  // Unlike the other refreshes, this one also needs the menu to be shown, since it plays an
  // animation.
  if (!menu || !menu->Shown()) return;
  menu->UpdatePoint(prePoint, curPoint);
  // Tests the gain, not the total: going from 120 to 170 shows the effect, going to 169 does not,
  // and spending points never does.
  if (curPoint - prePoint >= 50) menu->ShowPointEffect();
}

void PlayerSystem::RefreshMenuExp() {
  if (MenuView* menu = FrameWork::Menu()) menu->UpdateExp();
}

void PlayerSystem::ShowMenuChallenge(int index, int curValue, int maxValue) {
  if (MenuView* menu = FrameWork::Menu()) menu->UpdateChallenge(index, curValue, maxValue);
}

void PlayerSystem::HideMenuChallenge() {
  if (MenuView* menu = FrameWork::Menu()) menu->HideChallenge();
}

void PlayerSystem::SubmitBestScore(int clearTime) {
  // The reply may come after a long wait: it goes to whichever player system is there then.
  if (ClientNetManager* net = ClientNetManager::I())
    net->Score(clearTime, [](const std::string& res) {
      if (FrameWork::gPlayer) FrameWork::gPlayer->OnCompleteScore(res);
    });
}

void PlayerSystem::FollowWithCamera(engine::GameObject* fish, bool setDist) {
  if (!fish) return;
  // The camera's instance is used when there is one; otherwise the scene is searched. If that
  // finds none, the selection still stands without a follower.
  CameraController* camera =
      CameraController::HasInstance() ? CameraController::I() : engine::FindObjectOfType<CameraController>();
  if (camera) camera->SetPlayer(&fish->GetTransform(), setDist);
}

void PlayerSystem::ApplySteering(engine::GameObject* fish) {
  // With no fish loaded the multiplier merely stays in _controlValue, and SetPlayer applies it
  // later.
  if (!fish) return;
  if (auto* steering = fish->GetComponent<MyManualTranslate2D>()) steering->SetMultiplier(_controlValue);
}

void PlayerSystem::ShowLevelUpPanel() {
  if (FrameWork::gPanels && FrameWork::gPanels->IsRegistered(kLevelUpPanel)) FrameWork::gPanels->ShowPanel(kLevelUpPanel, 0);
}

// Wired when the level-up panel lands: its GetRandomFish grants the fish and the points.
void PlayerSystem::GrantLevelUpFish() {
  if (FrameWork::gPanels) FrameWork::gPanels->GrantLevelUpFish();
}

bool PlayerSystem::LevelUpPanelOpen() const {
  // False without a panel manager, so the waiting loop in CoLevelUp ends at once and does not
  // hang.
  return FrameWork::gPanels && FrameWork::gPanels->IsShown(kLevelUpPanel);
}

bool PlayerSystem::CountChallenge(eChallengeType kind, int by) {
  if (!IsChallenge(kind)) return false;
  // May pass the target, as no limit is applied here; CoUpdateChallenge trims the value and pays
  // the reward.
  challengeCurValue += by;
  return true;
}

// Without a game system this gives 0, as RunExp does, so PrepareState then adds nothing.
int PlayerSystem::RunPoint() const { return FrameWork::gGame ? static_cast<int>(FrameWork::gGame->Point) : 0; }

float PlayerSystem::RunExp() const { return FrameWork::gGame ? static_cast<float>(FrameWork::gGame->Exp) : 0.0f; }

ENGINE_REGISTER_COMPONENT(PlayerSystem, t) {}

}  // namespace reef
