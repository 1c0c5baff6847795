/*
 * Runs the main menu panel, which is also the in-run display: one set of widgets serves the title
 * group, the run's counters, the pause card and the result card. Awake finds the widgets by name,
 * and the game's prepare and playing events then switch between the two looks. A finished run is
 * noted by runPlayed_, becomes resultDue_ on return to Prepare, and is shown by ShowResult when
 * that is called. Counters and bars move by tweens kept in members, which are killed before a new
 * one starts so that two never write to the same widget. Other systems push points, experience and
 * challenge progress in through the Update... methods, while the notice, replay badge, clock and
 * fish thumbnail are polled per frame.
 */
#include "ui/UIMenu.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <functional>
#include <utility>

#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Engine.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/services/Url.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "engine/render/Camera.h"
#include "game/CameraMng.h"
#include "game/GameSystem.h"
#include "game/PauseOverlay.h"
#include "online/VideoAdsHelper.h"
#include "player/PlayerSystem.h"
#include "ui/LocalizedLabel.h"
#include "ui/UIResultCard.h"
#include "ui/UISystem.h"

namespace reef {

namespace {
constexpr const char* kClick = "Ui_Btn001";

void PlayClick() {
  if (FrameWork::gSound) FrameWork::gSound->Play(kClick);
}

void ShowPanel(const char* name) {
  if (FrameWork::gUI) FrameWork::gUI->ShowPanel(name);
}

// Looks up by component type as well as name, so one name can serve two widgets: "Point" gives a
// label for _lbPoint and a sprite for _spPoint. The result may be null, and callers check it
// before use.
template <typename T>
T* Child(engine::GameObject& root, std::string_view name) {
  return gmUtility::GetComponentInChildren<T>(&root, name, true);
}

engine::GameObject* ChildObject(engine::GameObject& root, std::string_view name) {
  engine::Transform* t = gmUtility::GetComponentInChildren<engine::Transform>(&root, name, true);
  return t ? &t->GetGameObject() : nullptr;
}

// The run clock and the rewarded video, each reached in one place.
int PlayTime() { return FrameWork::gGame ? FrameWork::gGame->GetPlayTime() : 0; }
bool VideoReady() { return VideoAdsHelper::Instance && VideoAdsHelper::Instance->IsReady(); }
void StartRewardedVideo() {
  if (VideoAdsHelper::Instance) VideoAdsHelper::Instance->ShowRewardedAd();
}

void SetAlpha(engine::UILabel* label, float alpha) {
  if (label) label->SetAlpha(alpha);
}
}  // namespace

UIMenu* UIMenu::Get() { return FrameWork::gUI ? FrameWork::gUI->GetComponent<UIMenu>("_Menu") : nullptr; }

// Changes only the alpha. The object stays active, so the menu keeps its event subscriptions and
// its updates while covered.
void UIMenu::SetCovered(bool covered) {
  if (engine::UIPanel* p = Panel()) p->SetAlpha(covered ? 0.0f : 1.0f);
}

// Copies only the six button references that the template holds. The other widgets are found again
// by Awake, and subscriptions and tweens must not be shared with the source object.
UIMenu::UIMenu(const UIMenu& o)
    : UIBase(o),
      btnStart(o.btnStart),
      btnRank(o.btnRank),
      btnStore(o.btnStore),
      btnOption(o.btnOption),
      btnRate(o.btnRate),
      btnAds(o.btnAds) {}

// The copy constructor leaves the buttons pointing at the source's objects; the map turns them
// into this copy's own. The same six fields appear in the constructor, here and in the
// registration below, so a new template reference needs a line in all three.
void UIMenu::RemapReferences(const engine::ObjectMap& map) {
  UIBase::RemapReferences(map);
  btnStart = map.Map(btnStart);
  btnRank = map.Map(btnRank);
  btnStore = map.Map(btnStore);
  btnOption = map.Map(btnOption);
  btnRate = map.Map(btnRate);
  btnAds = map.Map(btnAds);
}

void UIMenu::Awake() {
  UIBase::Awake();
  engine::GameObject& go = GetGameObject();
  _lbPoint = Child<engine::UILabel>(go, "Point");
  _rateUs = ChildObject(go, "Rate");
  _ads = ChildObject(go, "Ads");
  _lbTime = Child<engine::UILabel>(go, "Time");
  _lbLevel = Child<engine::UILabel>(go, "Level");
  _pbLevel = Child<engine::UIProgressBar>(go, "Level");
  _spFishThumb = Child<engine::UISprite>(go, "F_Thumb");
  _spPoint = Child<engine::UISprite>(go, "Point");
  _transPre = ChildObject(go, "Prepare");
  _finger = ChildObject(go, "Finger");
  _psPoint = Child<engine::ParticleSystem>(go, "Point_Fx");
  _spLvFish = Child<engine::UISprite>(go, "Lv_Fish");
  _spLvPoint = Child<engine::UISprite>(go, "Lv_Point");
  _lbChallenge = Child<engine::UILabel>(go, "C_Text");
  _lbGood = Child<engine::UILabel>(go, "Good");
  _lbExcellent = Child<engine::UILabel>(go, "Excellent");
  _lbGreat = Child<engine::UILabel>(go, "Great");
  _lbExp = Child<engine::UILabel>(go, "Exp");
  _lbLastScore = Child<engine::UILabel>(go, "LastScore");
  _lbBestScore = Child<engine::UILabel>(go, "BestScore");
  _chalProgress = Child<engine::UIProgressBar>(go, "Ch_progress");
  _lbCCText = Child<engine::UILabel>(go, "CC_Text");
  btnWatchLast = Child<engine::UIButton>(go, "WatchLast");
  btnWatchBest = Child<engine::UIButton>(go, "WatchBest");
  btnLeaveReplay = Child<engine::UIButton>(go, "Leave");
  _replayBadge = ChildObject(go, "ReplayBadge");
  _spFlash = Child<engine::UISprite>(go, "Flash");
  resultCard_ = Child<UIResultCard>(go, "Result");
  _lbTimeCaption = Child<engine::UILabel>(go, "TimeCaption");
  pauseCard_ = ChildObject(go, "Pause");
  // Cleared before filling, so that running Awake again does not list a widget twice. ShowMenuOnly
  // hides these by alpha during a run.
  menuOnly_.clear();
  for (const char* name : {"ThumbFrame", "Level", "Exp", "Lv_Fish", "Lv_Point", "Scores"})
    for (engine::UIWidget* w : gmUtility::GetComponentsInChildren<engine::UIWidget>(&go, name, true)) menuOnly_.push_back(w);
  // A pool of ready-made "+N" labels; its size is the number of labels under "Pops" in the
  // template. RunPointGained reuses them in turn and shows none when the pool is empty.
  pops_.clear();
  if (engine::Transform* group = Child<engine::Transform>(go, "Pops"))
    for (engine::Transform* t : group->Children())
      if (auto* label = t->GetGameObject().GetComponent<engine::UILabel>()) pops_.push_back({label, {}, {}});
  _lbNotice = Child<engine::UILabel>(go, "Notice");
  BindButtons();
  // The profile's refresh at start-up may come before the widgets are found, and at the last
  // level nothing refreshes the level later: show it now that they are.
  UpdateExp();
}

// Runs its body once per object, since each Subscribe adds a handler and a second pass would make
// every click act twice. It needs the widgets from Awake, and a button that was not found is
// skipped.
void UIMenu::BindButtons() {
  if (buttonsBound_) return;
  buttonsBound_ = true;
  auto bind = [this](engine::UIButton* b, void (UIMenu::*handler)()) {
    if (b) b->onClick.Subscribe([this, handler] { (this->*handler)(); });
  };
  bind(btnStart, &UIMenu::OnStart);
  bind(btnRank, &UIMenu::OnRank);
  bind(btnStore, &UIMenu::OnStore);
  bind(btnOption, &UIMenu::OnOption);
  bind(btnRate, &UIMenu::OnRate);
  bind(btnAds, &UIMenu::OnAds);
  bind(btnWatchLast, &UIMenu::OnWatchLast);
  bind(btnWatchBest, &UIMenu::OnWatchBest);
  bind(btnLeaveReplay, &UIMenu::OnLeaveReplay);
  // The handlers read pause_ when clicked, not when bound: ShowPause supplies the overlay later,
  // and it may be null. Each button is searched for under the pause card only, so the same name
  // elsewhere in the menu is not picked up.
  if (pauseCard_) {
    auto bindPause = [this](const char* name, std::function<void()> act) {
      if (auto* b = Child<engine::UIButton>(*pauseCard_, name)) b->onClick.Subscribe([act] {
          PlayClick();
          act();
        });
    };
    bindPause("Resume", [this] {
      if (pause_) pause_->Resume();
    });
    bindPause("Settings", [] { ShowPanel("_Setting"); });
    bindPause("Quit", [this] {
      if (pause_) pause_->QuitToMenu();
    });
  }
  // OnKey calls onClose directly, without a check, so it has to be set whenever the card exists.
  if (resultCard_) {
    resultCard_->onAgain = [this] { OnStart(); };
    resultCard_->onClose = [this] {
      PlayClick();
      CloseResult();
    };
  }
}

void UIMenu::ShowWatchButtons() {
  GameSystem* game = FrameWork::gGame;
  // HasKept(false) asks for the last run and HasKept(true) for the best one, the same flag that
  // Watch passes to ArmKept.
  if (btnWatchLast) btnWatchLast->GetGameObject().SetActive(game && game->Runs().HasKept(false));
  if (btnWatchBest) btnWatchBest->GetGameObject().SetActive(game && game->Runs().HasKept(true));
}

// Accepted only in Prepare, so a recorded run cannot be started over a run in progress.
void UIMenu::Watch(bool best) {
  GameSystem* game = FrameWork::gGame;
  if (!game || game->GetGameState() != eGameState::Prepare) return;
  PlayClick();
  Play([&](auto start, auto ended) { return game->Runs().ArmKept(best, std::move(start), std::move(ended)); }, {});
}

// Returns false at once, without ever calling `after`, when there is no game or it is not in
// Prepare. Otherwise the result is what arming the replay returned.
bool UIMenu::WatchReplay(Replay replay, std::function<void()> after) {
  GameSystem* game = FrameWork::gGame;
  if (!game || game->GetGameState() != eGameState::Prepare) return false;
  return Play([&](auto start, auto ended) { return game->Runs().Arm(std::move(replay), std::move(start), std::move(ended)); },
              std::move(after));
}

// Shared by kept and handed-in replays; `arm` receives a start callback, which goes through
// OnStart like a normal run, and an ended callback. When the run ends the order matters:
// runPlayed_ is cleared before the change to Prepare, because OnPrepareState turns it into a due
// result card. `after` comes last, when the state has already been set.
bool UIMenu::Play(const Arming& arm, std::function<void()> after) {
  return arm([this] { OnStart(); }, [this, after = std::move(after)](const ReplayVerdict&) {
    runPlayed_ = false;  // a watched run has no result card
    if (FrameWork::gGame) FrameWork::gGame->SetGameState(eGameState::Prepare);
    if (after) after();
  });
}

void UIMenu::OnLeaveReplay() {
  PlayClick();
  if (FrameWork::gGame) FrameWork::gGame->Runs().Stop();
}

// ---- buttons

void UIMenu::OnStart() {
  PlayClick();
  // The player's displayed fish is put out of sight before the state changes to Playing.
  if (FrameWork::gPlayer)
    if (engine::GameObject* fish = FrameWork::gPlayer->GetPlayer()) fish->SetActive(false);
  if (FrameWork::gGame) FrameWork::gGame->SetGameState(eGameState::Playing, false);
}

void UIMenu::OnRank() {
  PlayClick();
  ShowPanel("_Ranking");
}

void UIMenu::OnStore() {
  PlayClick();
  ShowPanel("_Store");
}

void UIMenu::OnOption() {
  PlayClick();
  ShowPanel("_Setting");
}

void UIMenu::OnRate() {
  PlayClick();
  std::string link = engine::Settings::Get().Value<std::string>("links.store", "");
  if (link.empty()) {
    engine::Log::Warning("UIMenu: no store link (setting links.store)");
    return;
  }
  engine::Url::Open(link);
}

void UIMenu::OnAds() {
  PlayClick();
  // The offer goes away with the click, so it cannot be taken twice; OnPrepareState may bring it
  // back later.
  if (_ads) _ads->SetActive(false);
  StartRewardedVideo();
}

// ---- game states

void UIMenu::OnEnable() {
  UIBase::OnEnable();
  // Guards against a second enable without a disable between. The tokens would be overwritten, and
  // the first subscriptions could then no longer be removed.
  if (listening_) return;
  prepareToken_ = GameSystem::OnPrepareState.Subscribe([this] { OnPrepareState(); });
  playingToken_ = GameSystem::OnPlayingState.Subscribe([this] { OnPlayingState(); });
  // Only texts set from code are redone here. Setting shownProblem_ to -1, which matches no
  // problem value, makes the next Update write the notice again.
  languageToken_ = gmStringSystem::OnLanguageChanged.Subscribe([this] {
    SetChallengeText();
    UpdateScore(false);
    shownProblem_ = -1;  // the notice in the new language
  });
  listening_ = true;
}

void UIMenu::OnDisable() {
  // The events are static and outlive this panel, and their handlers hold `this`, so they must be
  // removed before the panel goes away.
  if (listening_) {
    GameSystem::OnPrepareState.Unsubscribe(prepareToken_);
    GameSystem::OnPlayingState.Unsubscribe(playingToken_);
    gmStringSystem::OnLanguageChanged.Unsubscribe(languageToken_);
    listening_ = false;
  }
  UIBase::OnDisable();
}

void UIMenu::OnPrepareState() {
  HideTest();
  SetAlpha(_lbTime, 0);
  SetAlpha(_lbTimeCaption, 0);
  ShowMenuOnly(true);
  if (FrameWork::gPlayer && _lbPoint) {
    // A count still running from the run would otherwise overwrite the profile's total on its next
    // step.
    pointTween_.Kill();
    _lbPoint->SetText(engine::FormatN0(FrameWork::gPlayer->Point()));
  }
  if (_lbCCText) _lbCCText->GetGameObject().SetActive(false);
  UpdateScore(false);
  // After a run the result card comes first (once the run is credited); the title group waits
  // until it is put away.
  resultDue_ = runPlayed_;
  // Cleared once it is handed on to resultDue_, so a later return to Prepare without a new run
  // shows the title group at once.
  runPlayed_ = false;
  if (resultDue_) {
    GameSystem* game = FrameWork::gGame;
    PlayerSystem* player = FrameWork::gPlayer;
    // The run's figures are kept now and handed to the card when ShowResult is called, whatever
    // the game's counters hold by then. The order is play time, best score, points, experience.
    pendingRun_ = {PlayTime(), player ? player->BestScore() : 0, game ? int{game->Point} : 0,
                   game ? float{game->Exp} : 0.0f};
  }
  if (_transPre) _transPre->SetActive(!resultDue_);
  ShowWatchButtons();
  // Now and then one offer: a video for points (when one is ready) or the store page.
  float r = engine::Random::Value();
  // With evenly spread draws from 0 to 1, half the visits stop here. Of the rest, 0.6 go to the
  // video (0.5 * 0.6 = 30% of all visits), 0.3 to the store page (15%) and 0.1 to neither (5%). A
  // video draw with no video ready shows nothing; it does not fall back to the store page.
  if (r > 0.5f) return;
  float r2 = engine::Random::Value();
  if (r2 < 0.6f) {
    if (_ads && VideoReady()) _ads->SetActive(true);
  } else if (r2 < 0.9f) {
    if (_rateUs) _rateUs->SetActive(true);
  }
}

// Does nothing unless a run is waiting to be shown, so repeated calls are harmless. Without a card
// in the template it goes straight on to the title group, which OnPrepareState left hidden.
void UIMenu::ShowResult() {
  if (!resultDue_) return;
  resultDue_ = false;
  if (resultCard_) resultCard_->Show(pendingRun_, ChallengeFraction());
  else CloseResult();
}

void UIMenu::CloseResult() {
  resultDue_ = false;
  if (resultCard_) resultCard_->Hide();
  // The state is checked because the card may be put away when a run is no longer in Prepare; the
  // title group must not appear over play.
  if (_transPre && FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Prepare) _transPre->SetActive(true);
}

void UIMenu::OnPlayingState() {
  // Set for each run, watched ones included; Play's ended callback takes it back for those.
  runPlayed_ = true;
  resultDue_ = false;
  if (resultCard_) resultCard_->Hide();
  SetAlpha(_lbTime, 1);
  SetAlpha(_lbTimeCaption, 1);
  ShowMenuOnly(false);
  // Killed before the run's points are written, or a count towards the profile's total would go on
  // writing into the same label. ShowPoints also resets shownPoints_, from which RunPointGained
  // starts counting.
  pointTween_.Kill();
  ShowPoints(FrameWork::gGame ? int{FrameWork::gGame->Point} : 0);
  if (_transPre) _transPre->SetActive(false);
  if (_rateUs) _rateUs->SetActive(false);
  if (_ads) _ads->SetActive(false);
}

void UIMenu::Update() {
  UpdateNotice();
  // The badge stands while a recorded run plays, however it was started (Watch, --replay).
  const bool replaying = FrameWork::gGame && FrameWork::gGame->Runs().Armed();
  // Compared first, so SetActive is called only when the badge has to change.
  if (_replayBadge && _replayBadge->ActiveSelf() != replaying) _replayBadge->SetActive(replaying);
  // Polling the current fish id catches a change wherever it was made. thumbFish_ remembers the
  // last id, so the table is read only when the id differs.
  if (PlayerSystem* player = FrameWork::gPlayer; player && player->CurrentFishId() != thumbFish_)
    ShowThumbFish(player->CurrentFishId());
}

void UIMenu::LateUpdate() {
  if (!_lbTime || !FrameWork::gGame || FrameWork::gGame->GetGameState() != eGameState::Playing) return;
  int seconds = PlayTime();
  // The label is rewritten only when the whole second changes, not each frame.
  if (seconds == shownTime_) return;
  shownTime_ = seconds;
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, seconds);
  _lbTime->SetText(std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

// The player is told, not only the log, when progress is not being saved or the damaged profile
// was set aside (string ids 90..95).
void UIMenu::UpdateNotice() {
  if (!_lbNotice) return;
  engine::SecurePrefs& store = engine::SecurePrefs::Default();
  const engine::PrefsProblem problem = store.Problem();
  // Leaves early while the problem stays the same, so the text is formatted once per change. A
  // language change resets shownProblem_ to get past this.
  if (static_cast<int>(problem) == shownProblem_) return;
  shownProblem_ = static_cast<int>(problem);
  int mid = 0;
  switch (problem) {
    case engine::PrefsProblem::None: break;
    case engine::PrefsProblem::Locked: mid = 90; break;
    case engine::PrefsProblem::ReadOnly: mid = 91; break;
    case engine::PrefsProblem::Full: mid = 92; break;
    case engine::PrefsProblem::NotSaved: mid = 93; break;
    case engine::PrefsProblem::Unusable: mid = 94; break;
    case engine::PrefsProblem::MovedAside: mid = 95; break;
  }
  // None leaves mid at 0, which hides the notice. ReadOnly gives mid 91 and so reads
  // GetString(90). The name of the set-aside file is passed for every problem; only a pattern with
  // {0} shows it.
  _lbNotice->GetGameObject().SetActive(mid != 0);
  if (mid == 0 || !FrameWork::gString) return;
  const std::string pattern = FrameWork::gString->GetString(mid - 1);  // GetString(n) is message n + 1
  _lbNotice->SetText(engine::FormatText(pattern, {store.MovedAsideTo().filename().string()}));
}

// ---- counters

void UIMenu::Pulse(engine::Transform& t, float s) {
  engine::Tween::LocalScale(t, engine::Vector3::One() * s, 0.2f);
  engine::Tween::LocalScale(t, engine::Vector3::One(), 0.2f).SetDelay(0.3f);
}

std::string UIMenu::ShortFloat(float value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
  return std::string(buf, res.ptr);
}

// Counts the label from prePoint to curPoint in 0.7 s, for example from 100 to 150. During a run
// only the icon pulses, because the label then belongs to the run's own counter.
void UIMenu::UpdatePoint(int prePoint, int curPoint) {
  if (prePoint != curPoint && _spPoint) Pulse(_spPoint->GetTransform());
  // During a run the box counts the run's points; the profile's total comes back with the menu.
  if (!_lbPoint || (FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Playing)) return;
  pointTween_.Kill();
  engine::UILabel* label = _lbPoint;
  // The count is on the heap and held by both callbacks, because the tween goes on running after
  // this method has returned.
  auto shown = std::make_shared<int>(prePoint);
  label->SetText(engine::FormatN0(prePoint));
  pointTween_ = engine::Tween::Int(
                    *label, [shown] { return *shown; },
                    [label, shown](int v) {
                      *shown = v;
                      label->SetText(engine::FormatN0(v));
                    },
                    curPoint, 0.7f)
                    .SetFrom(prePoint);
}

// The one place that moves the run counter: shownPoints_ always holds the number on screen, even
// halfway through a count.
void UIMenu::ShowPoints(int value) {
  shownPoints_ = value;
  if (_lbPoint) _lbPoint->SetText(engine::FormatN0(value));
}

void UIMenu::RunPointGained(int value, engine::Vector3 worldPosition) {
  // The goal is the run's total, not the shown number plus value, so gains in quick succession do
  // not drift. If the label has reached 12 while the total is already 20, the new count goes on
  // from 12 to 20. Only without a game is value added to what is shown.
  const int target = FrameWork::gGame ? int{FrameWork::gGame->Point} : shownPoints_ + value;
  if (_spPoint) Pulse(_spPoint->GetTransform(), 1.2f);
  if (_lbPoint) {
    pointTween_.Kill();
    pointTween_ = engine::Tween::Int(
                      *_lbPoint, [this] { return shownPoints_; }, [this](int v) { ShowPoints(v); }, target, 0.4f)
                      .SetFrom(shownPoints_);
  }
  if (pops_.empty()) return;
  // The pop stands where the scallop was, as the game camera saw it.
  engine::Camera* camera = CameraMng::I() ? CameraMng::I()->CameraGame : nullptr;
  engine::UIRoot* root = GetGameObject().GetComponentInParent<engine::UIRoot>();
  if (!camera || !root) return;
  const engine::Vector2 screen = root->ScreenSize();
  const engine::Vector3 px = camera->WorldToScreenPoint(worldPosition, static_cast<int>(screen.x), static_cast<int>(screen.y));
  // A point behind the camera still projects to screen coordinates, so it has to be dropped by its
  // depth.
  if (px.z <= 0) return;  // behind the camera
  const engine::Vector2 ui = root->ScreenToUI({px.x, px.y});
  const engine::Vector2 half = root->VirtualSize() * 0.5f;
  // Takes the labels in rotation: with three of them the pops use 0, 1, 2 and then 0 again. When
  // all are in use the oldest is taken over, so its tweens are stopped first; its old fade would
  // otherwise dim the new text.
  Pop& pop = pops_[nextPop_++ % pops_.size()];
  pop.rise.Kill();
  pop.fade.Kill();
  engine::UILabel* label = pop.label;
  engine::Transform& t = label->GetTransform();
  label->GetGameObject().SetActive(true);
  label->SetText(engine::FormatText("+{0}", {std::int64_t{value}}));
  label->SetAlpha(1);
  // Turns a position measured from the corner into one measured from the centre, 30 units higher.
  // With a virtual size of 1280 x 720, (800, 400) becomes (160, 70).
  const engine::Vector3 from{ui.x - half.x, ui.y - half.y + 30.0f, 0};
  t.SetLocalPosition(from);
  pop.rise = engine::Tween::LocalMoveY(t, from.y + kPopRise, kPopSeconds).SetEase(engine::Ease::OutCubic);
  // The label stays fully visible for the first half of the rise and fades during the second. It
  // is switched off at the end, ready for its next turn.
  pop.fade = engine::Tween::Float(
                 *label, [label] { return label->Alpha(); }, [label](float a) { label->SetAlpha(a); }, 0.0f,
                 kPopSeconds * 0.5f)
                 .SetDelay(kPopSeconds * 0.5f)
                 .OnComplete([label] { label->GetGameObject().SetActive(false); });
}

// Uses alpha rather than SetActive, so it does not interfere with the active flags that
// ShowLevelUpBonus sets on some of the same objects.
void UIMenu::ShowMenuOnly(bool shown) {
  for (engine::UIWidget* w : menuOnly_) w->SetAlpha(shown ? 1.0f : 0.0f);
}

void UIMenu::ShowPointEffect() {
  if (_psPoint) _psPoint->Play();
  if (FrameWork::gSound) FrameWork::gSound->Play("Gift_001");
}

void UIMenu::UpdateScore(bool /*bBest*/) {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  // The words in the player's language (capitals where the script has them), the number below.
  auto caption = [](int mid, const char* fallback) {
    return gmStringSystem::ToUpperAscii(FrameWork::gString ? FrameWork::gString->TextOr(mid, fallback) : fallback);
  };
  // The caption's temporary string lives until the end of this statement, which is long enough for
  // the view passed to FormatText. Storing the view in a variable first would leave it dangling.
  if (_lbLastScore)
    _lbLastScore->SetText(engine::FormatText("{0}\n{1}", {std::string_view(caption(kScoreMid, "Score")), std::int64_t{player->LastScore()}}));
  if (_lbBestScore)
    _lbBestScore->SetText(engine::FormatText("{0}\n{1}", {std::string_view(caption(kBestMid, "Best")), std::int64_t{player->BestScore()}}));
}

void UIMenu::UpdateExp() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  const int level = player->Level();
  const float exp = player->Exp();
  if (_lbLevel) _lbLevel->SetText(engine::FormatText("LV.{0}", {std::int64_t{level}}));
  float need = 0;
  if (FrameWork::gTable)
    if (gmTable* table = FrameWork::gTable->GetTable("exp")) need = table->ItemID2Value<float>(level, "_Exp");
  // A level without a row (or a zero requirement) shows a full bar rather than a broken one.
  float target = need > 0 ? exp / need : 1.0f;
  // A target at or below the shown value, as after a level-up, empties the bar first so that it
  // always fills upwards. From 0.9 with 30 of 120 experience, it drops to 0 and runs up to 0.25.
  // An unchanged value refills the bar too, but without the pulse.
  if (_pbLevel) {
    float current = _pbLevel->Value();
    if (target != current && _spFishThumb) Pulse(_spFishThumb->GetTransform());
    if (target <= current) _pbLevel->SetValue(0);
    levelTween_.Kill();
    engine::UIProgressBar* bar = _pbLevel;
    levelTween_ = engine::Tween::Float(
        *bar, [bar] { return bar->Value(); }, [bar](float v) { bar->SetValue(v); }, target, 0.7f);
  }
  if (_lbExp) _lbExp->SetText("(" + ShortFloat(exp) + "/" + ShortFloat(need) + ")");
  UpdateLevelUpBonusState();
}

void UIMenu::UpdateLevelUpBonusState() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  // The fish bonus is shown while the next level is at most 20: still at level 19, no longer at
  // level 20.
  ShowLevelUpBonus(player->Level() + 1 <= 20, false);
}

void UIMenu::ShowLevelUpBonus(bool fish, bool point) {
  if (_spLvFish) {
    _spLvFish->GetGameObject().SetActive(fish);
    Pulse(_spLvFish->GetTransform());
  }
  if (_spLvPoint) {
    _spLvPoint->GetGameObject().SetActive(point);
    Pulse(_spLvPoint->GetTransform());
  }
}

// The values are stored before the text is built, since ChallengeLine and ChallengeFraction read
// the members. A maximum of 0 counts as complete and fills the bar. An open result card is
// refreshed too, because progress can arrive after it was shown.
void UIMenu::UpdateChallenge(int index, int curValue, int maxValue) {
  challengeIndex_ = index;
  challengeCur_ = curValue;
  challengeMax_ = maxValue;
  SetChallengeText();
  if (_chalProgress) {
    float fraction = maxValue > 0 ? static_cast<float>(curValue) / static_cast<float>(maxValue) : 1.0f;
    challengeTween_.Kill();
    engine::UIProgressBar* bar = _chalProgress;
    challengeTween_ = engine::Tween::Float(
        *bar, [bar] { return bar->Value(); }, [bar](float v) { bar->SetValue(v); }, fraction, 0.7f);
  }
  if (curValue >= maxValue && _lbChallenge) Pulse(_lbChallenge->GetTransform(), 1.2f);
  if (resultCard_ && resultCard_->Shown()) {
    resultCard_->Refresh();
    resultCard_->SetChallengeProgress(ChallengeFraction());
  }
}

void UIMenu::ShowThumbFish(int fishId) {
  thumbFish_ = fishId;
  gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable("fish") : nullptr;
  if (!_spFishThumb || !table) return;
  const std::string icon = table->ItemID2Value<std::string>(fishId, "_Icon");
  if (!icon.empty()) _spFishThumb->SetSpriteName(icon);
}

// Index 0 means no challenge and gives an empty line. The table's text is the fallback when the
// string system has none for this challenge. The two types tested below show the text alone; the
// others add the count, as in "text (3/10)".
std::string UIMenu::ChallengeLine() const {
  if (challengeIndex_ == 0) return {};
  int type = 0;
  std::string text;
  if (FrameWork::gTable)
    if (gmTable* table = FrameWork::gTable->GetTable("challenge")) {
      type = table->ItemID2Value<std::int32_t>(challengeIndex_, "_Type");
      text = table->ItemID2Value<std::string>(challengeIndex_, "_Text");
    }
  if (FrameWork::gString) text = FrameWork::gString->TextOr(gmStringSystem::kChallengeTextMid + challengeIndex_, std::move(text));
  if (type == static_cast<int>(eChallengeType::NewFish) || type == static_cast<int>(eChallengeType::SurviveRun))
    return engine::FormatText("{0}", {std::string_view(text)});
  return engine::FormatText("{0} ({1}/{2})",
                            {std::string_view(text), std::int64_t{challengeCur_}, std::int64_t{challengeMax_}});
}

// Limited to 1, so 12 of 10 still gives a full bar on the result card.
float UIMenu::ChallengeFraction() const {
  return challengeMax_ > 0 ? std::min(1.0f, static_cast<float>(challengeCur_) / static_cast<float>(challengeMax_)) : 1.0f;
}

void UIMenu::SetChallengeText() {
  if (_lbChallenge && challengeIndex_ != 0) _lbChallenge->SetText(ChallengeLine());
}

void UIMenu::HideChallenge() { SetAlpha(_lbChallenge, 0); }

// Shrinks from three times the size to normal in 0.3 s, stands until 1.0 s and is then squashed
// flat in height by 1.3 s. The object stays active at zero height until OnPrepareState switches it
// off.
void UIMenu::ChallengeCompleted() {
  if (!_lbCCText) return;
  engine::Transform& t = _lbCCText->GetTransform();
  _lbCCText->GetGameObject().SetActive(true);
  t.SetLocalScale(engine::Vector3::One() * 3.0f);
  engine::Tween::LocalScale(t, engine::Vector3::One(), 0.3f);
  engine::Tween::LocalScale(t, {1, 0, 1}, 0.3f).SetDelay(1.0f);
}

// Clears the previous word first, so at most one of the three is up; another value just leaves
// them all hidden. The challenge is counted even if the label is missing from the template.
void UIMenu::ShowTest(int colType) {
  HideTest();
  engine::UILabel* label = nullptr;
  eChallengeType kind = eChallengeType::None;
  switch (colType) {
    case 0:
      label = _lbGood;
      kind = eChallengeType::NearGood;
      break;
    case 1:
      label = _lbExcellent;
      kind = eChallengeType::NearExcellent;
      break;
    case 2:
      label = _lbGreat;
      kind = eChallengeType::NearGreat;
      break;
    default:
      return;
  }
  if (label) label->GetGameObject().SetActive(true);
  if (PlayerSystem* player = FrameWork::gPlayer) player->CountChallenge(kind);
}

void UIMenu::HideTest() {
  for (engine::UILabel* l : {_lbGood, _lbExcellent, _lbGreat})
    if (l) l->GetGameObject().SetActive(false);
}

void UIMenu::ShowTutorial() {
  if (_finger) _finger->SetActive(true);
}

// The overlay is stored before anything else, so the card's buttons act on the current one even
// when there is no tutorial hint. fingerPaused_ records whether the hint was up, and the exchange
// clears it on resume, so a hint that was not showing is not brought up.
void UIMenu::ShowPause(bool shown, PauseOverlay* pause) {
  pause_ = pause;
  if (pauseCard_) pauseCard_->SetActive(shown);
  if (shown) HideTest();
  // The tutorial hint is out of sight while the card is up, and back (from the start of its
  // stroke) when the run goes on.
  if (!_finger) return;
  if (shown) {
    fingerPaused_ = _finger->ActiveSelf();
    _finger->SetActive(false);
  } else if (std::exchange(fingerPaused_, false)) {
    _finger->SetActive(true);
  }
}

bool UIMenu::PauseShown() const { return pauseCard_ && pauseCard_->ActiveInHierarchy(); }

void UIMenu::CrashFlash() {
  if (!_spFlash) return;
  engine::UISprite* flash = _spFlash;
  // A new crash restarts the flash at full strength; the old fade must not go on lowering the
  // alpha or switch the object off early.
  flashTween_.Kill();
  flash->GetGameObject().SetActive(true);
  flash->SetAlpha(kFlashAlpha);
  flashTween_ = engine::Tween::Float(
                    *flash, [flash] { return flash->Alpha(); }, [flash](float a) { flash->SetAlpha(a); }, 0.0f,
                    kFlashSeconds)
                    .OnComplete([flash] { flash->GetGameObject().SetActive(false); });
}

// ---- keyboard: Enter or Space presses Start while the title group is up and no panel covers it

bool UIMenu::OnKey(const SDL_KeyboardEvent& key) {
  SDL_Keycode k = key.keysym.sym;
  // Held keys are ignored, so an Enter kept down from before cannot start a run.
  if (key.repeat) return false;
  const bool go = k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE;
  // The result card: again at once, or put away.
  if (resultCard_ && resultCard_->Shown() && (go || k == SDLK_ESCAPE) && IsTopPanel()) {
    if (go) resultCard_->AgainButton() ? resultCard_->AgainButton()->onClick.Raise() : OnStart();
    else resultCard_->onClose();
    return true;
  }
  if (!go) return false;
  // Only with nothing over the menu (not even the loading veil).
  if (!btnStart || !btnStart->IsEnabled() || !btnStart->GetGameObject().ActiveInHierarchy() || !IsTopPanel()) return false;
  btnStart->onClick.Raise();
  return true;
}

// Only the buttons wired in the template are registered; the other widgets are found by name in
// Awake.
ENGINE_REGISTER_COMPONENT(UIMenu, t) {
  UIBase::PanelFields(t);
  t.Reference("btnStart", &UIMenu::btnStart);
  t.Reference("btnRank", &UIMenu::btnRank);
  t.Reference("btnStore", &UIMenu::btnStore);
  t.Reference("btnOption", &UIMenu::btnOption);
  t.Reference("btnRate", &UIMenu::btnRate);
  t.Reference("btnAds", &UIMenu::btnAds);
}

}  // namespace reef
