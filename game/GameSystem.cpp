#include "game/GameSystem.h"

#include <cmath>
#include <string>

#include "data/gmResourceSystem.h"
#include "data/gmSoundSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderSettings.h"
#include "engine/services/Memory.h"
#include "engine/tween/Tween.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "framework/MenuView.h"
#include "game/Area.h"
#include "game/Fish.h"
#include "game/ScrollingUVs.h"
#include "engine/services/BuildFlags.h"
#include "online/GMAdsHelper.h"
#include "online/ClientNetManager.h"
#include "online/GPGHelper.h"
#include "player/PlayerSystem.h"

namespace reef {
namespace {

constexpr int kAreaGroup = 5;
constexpr int kPoolAreas = 20;

constexpr const char* kMenuMusic = "BGM_001";
constexpr const char* kRunMusic = "BGM_Ingame001";

engine::TouchInput* FindTouchInput() { return engine::FindObjectOfType<engine::TouchInput>(); }

void SetTouchInput(bool on) {
  if (engine::TouchInput* touch = FindTouchInput()) touch->SetEnabled(on);
}

void QueuePanel(const char* name, eUICmd cmd, float cmdValue) {
  if (FrameWork::gPanels) FrameWork::gPanels->Command(UICommand(name, cmd, cmdValue, 0));
}

engine::GameObject* SelectedFish() { return FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr; }


}  // namespace

const char* ToString(eGameState state) {
  switch (state) {
    case eGameState::None: return "None";
    case eGameState::Loading: return "Loading";
    case eGameState::Prepare: return "Prepare";
    case eGameState::Playing: return "Playing";
    case eGameState::Paused: return "Paused";
    case eGameState::PreGameOver: return "PreGameOver";
    case eGameState::GameOver: return "GameOver";
  }
  return "Unknown";
}

// Five transparent black entries by default; at 20 seconds per entry the cycle takes 100 seconds.
GameSystem::GameSystem() : fogColors(5, engine::Color{0, 0, 0, 0}) {}

GameSystem::GameSystem(const GameSystem& o)
    : gmISystem(o), _speed(o._speed), _fogLerpTime(o._fogLerpTime), fogColors(o.fogColors), fogTints(o.fogTints) {}

void GameSystem::Init() {
  systemName = "GameSystem";
  FrameWork::gGame = this;  // the framework's handle to this system
  isInit = true;
  // Runs are recorded: every game step is a whole number of microseconds.
  GetEngine().GetClock().SetWholeMicrosecondSteps(true);
  runs_.Attach(GetEngine(), *this);
}

engine::Task GameSystem::SysRestore() {
  tutorial = engine::SecurePrefs::Default().GetBool("Tutorial", false);
  // The ranking uploads the kept best run with its best time. The source goes through the
  // framework's handle, so a ranking client that outlives this system finds no replay.
  if (ClientNetManager* net = ClientNetManager::I())
    net->SetBestReplaySource([]() -> std::optional<ClientNetManager::BestReplay> {
      if (!FrameWork::gGame) return std::nullopt;
      std::optional<RunReplay::KeptFile> kept = FrameWork::gGame->Runs().KeptBest();
      if (!kept) return std::nullopt;
      return ClientNetManager::BestReplay{std::string(kept->bytes.begin(), kept->bytes.end()),
                                          HashHex(kept->replay.contentHash),
                                          static_cast<int>(kept->replay.result.seconds),
                                          static_cast<int>(kept->replay.result.points)};
    });
  isAvailable = true;
  co_await engine::NextFrame{};
}

// Rounds down: 59.9 seconds count as 59, so the areas due at 60 wait for the full second.
int GameSystem::GetPlayTime() const { return static_cast<int>(std::floor(static_cast<float>(playTime))); }

void GameSystem::SetGameState(eGameState state, std::any value) {
  if (state == gameState) return;
  engine::Log::Info("SetGameState {}", ToString(state));
  // A crash left before its course was put away (a revive or a skip in its first two seconds, a
  // viewer leaving) puts it away now: the next run or the menu never finds it standing frozen.
  const bool courseLeft = gameState == eGameState::GameOver && !courseCleared_;
  gameState = state;
  settled_ = false;
  if (courseLeft) ClearCourse();
  if (state == eGameState::GameOver) {
    courseCleared_ = false;
    runs_.OnGameOver();
  }
  if (preTask) StopTask(preTask);
  preTask = {};
  switch (state) {
    case eGameState::Loading: preTask = StartTask(LoadingState(), "GameSystem.LoadingState"); break;
    case eGameState::Prepare: preTask = StartTask(PrepareState(), "GameSystem.PrepareState"); break;
    case eGameState::Playing: {
      bool revive = false;
      if (const bool* b = std::any_cast<bool>(&value)) revive = *b;
      preTask = StartTask(PlayingState(revive), "GameSystem.PlayingState");
      break;
    }
    case eGameState::GameOver: preTask = StartTask(GameOverState(), "GameSystem.GameOverState"); break;
    default: break;
  }
}

// Play time is a difference of two game clock readings, so stopping that clock holds the score
// without further bookkeeping.
void GameSystem::GamePause() {
  timeScale = 0;
  engine::Time::SetTimeScale(0);
  if (FrameWork::gSound) FrameWork::gSound->SetPause(true);
}

void GameSystem::GamePlay() {
  timeScale = 1;
  engine::Time::SetTimeScale(1);
  if (FrameWork::gSound) FrameWork::gSound->SetPause(false);
}

ScrollingUVs* GameSystem::GroundScroll() const {
  return gmUtility::GetComponentInChildren<ScrollingUVs>(_ground);
}

void GameSystem::SetGroundScroll(float speed) const {
  // The seabed first, then any further layer of the ground (surface, walls) in step with it.
  if (!_ground) return;
  groundLayers_.clear();
  _ground->CollectInChildren(groundLayers_, false);
  for (ScrollingUVs* scroll : groundLayers_) scroll->scrollSpeed = speed;
}

void GameSystem::RewindCourse() {
  // Every obstacle's animation starts a run where it started the first: earlier runs leave no
  // phase and no rounding behind.
  animators_.clear();
  if (_startArea) _startArea->GetGameObject().CollectInChildren(animators_, true);
  for (Area* area : _areaList) area->GetGameObject().CollectInChildren(animators_, true);
  for (engine::Animator* a : animators_) a->Rewind();
}

// Switches off the Area components, not their objects, so the pieces stay in the scene behind the
// crash. GameOverState must enable them again before their next use.
void GameSystem::FreezeCourse(bool frozen) {
  if (_startArea) _startArea->SetEnabled(!frozen);
  for (Area* area : _activeAreaList) area->SetEnabled(!frozen);
}

engine::Task GameSystem::LoadingState() {
  if (GMAdsHelper::Instance) GMAdsHelper::Instance->HideBanner();
  gmSoundSystem* sound = FrameWork::gSound;
  if (sound) sound->Play(kMenuMusic, 0.5f, 0.5f);
  QueuePanel("_Load", eUICmd::Show, 0);
  // Both loads have to finish before Prepare, which scrolls the ground and activates the selected
  // fish.
  co_await LoadGround();
  if (FrameWork::gPlayer) co_await FrameWork::gPlayer->LoadingState();
  SetGameState(eGameState::Prepare);
  if (GMAdsHelper::Instance) GMAdsHelper::Instance->ShowBanner();
}

engine::Task GameSystem::PrepareState() {
  if (!engine::BuildFlags::Editor() && GPGHelper::Instance) GPGHelper::Instance->Authenticate();
  gmSoundSystem* sound = FrameWork::gSound;
  if (sound && !sound->IsPlay(kMenuMusic)) sound->Play(kMenuMusic, 0.5f, 0.5f);
  QueuePanel("_Load", eUICmd::Hide, 0.2f);
  QueuePanel("_Menu", eUICmd::Show, 0.2f);
  co_await engine::NextFrame{};

  OnPrepareState.Raise();
  PlayerSystem* player = FrameWork::gPlayer;
  // A played-back run is only watched: it scores and credits nothing.
  const bool settle = runs_.OnPrepare();
  if (player && settle) player->SetLastScore(GetPlayTime());
  SetGroundScroll(1);
  if (!fogColors.empty()) engine::RenderSettings::SetFogColor(fogColors.front());
  if (!fogTints.empty()) engine::RenderSettings::SetTint(fogTints.front());
  if (player) {
    player->ResetPositionPlayer();
    if (engine::GameObject* fish = player->GetPlayer()) fish->SetActive(true);
    if (settle) co_await player->PrepareState();
  }

  reviveCount = 1;
  playTime = 0.0f;
  playMicros_ = 0;
  fogIndex = 0;
  Point = 0;
  Exp = 0.0f;
  _activeAreaList.clear();
  engine::Memory::RequestCollection();
  // The run is credited: its result card comes up over the menu (a watched run has none).
  if (MenuView* menu = FrameWork::Menu(); menu && settle) menu->ShowResult();
  settled_ = true;
}

engine::Task GameSystem::PlayingState(bool revive) {
  runs_.OnRunStart(revive);
  engine::GameObject* fish = SelectedFish();
  // A new run starts with quiet sensors: nothing a crash left inside them carries over.
  if (!revive) {
    if (fish)
      if (Fish* f = fish->GetComponent<Fish>()) f->ResetSensors();
    RewindCourse();
  }
  SetTouchInput(false);
  gmSoundSystem* sound = FrameWork::gSound;
  if (sound) {
    sound->Stop(kMenuMusic, 0.5f);
    sound->Play(kRunMusic, 0.5f, 0.5f);
  }
  OnPlayingState.Raise();
  SetGroundScroll(0);
  if (_startArea) {
    _startArea->_startPositionX = 0;
    _startArea->_endPositionX = -15;
    _startArea->OnCreateNextArea = [this] { CreateNextArea(); };
    _startArea->Begin();
    _startArea->GetGameObject().SetActive(true);
  } else {
    CreateNextArea();  // no start piece (its template is missing): the course begins with its areas
  }
  co_await engine::WaitSeconds{0.3f};

  // The fish slides in from behind.
  if (FrameWork::gPlayer) FrameWork::gPlayer->ResetPositionPlayer();
  if (fish) {
    fish->SetActive(true);
    engine::Transform& t = fish->GetTransform();
    engine::Vector3 p = t.LocalPosition();
    p.x = -1;
    t.SetLocalPosition(p);
    engine::Tween::LocalMoveX(t, 0.0f, 0.7f);
  }
  co_await engine::WaitSeconds{0.3f};

  // The very first run shows the tutorial finger for three seconds. A watched run waits the
  // same three seconds (they are part of the recorded run) without the hint over its badge.
  if (!tutorial) {
    if (!runs_.PlayingBack()) MenuShowTutorial();
    co_await engine::WaitSeconds{3.0f};
    tutorial = true;
    engine::SecurePrefs::Default().SetBool("Tutorial", true);
  }

  // The clock starts: a new run from now, a resumed one where it stopped.
  if (!revive) {
    startTime = engine::Time::GameTimeMicros();
  } else {
    reviveCount -= 1;
    co_await engine::WaitSeconds{1.0f};
    startTime = engine::Time::GameTimeMicros() - playMicros_;
  }

  SetTouchInput(true);
  if (_startArea) _startArea->Speed = Speed();
  SetGroundScroll(1);
  float secondTimer = 1.0f;
  float fogTimer = 20.0f;
  PlayerSystem* player = FrameWork::gPlayer;
  if (player) {
    player->CountChallenge(eChallengeType::PlayCount);
    if (player->IsChallenge(eChallengeType::SurviveRun)) player->challengeCurValue = 0;
  }
  bool noticed = false;
  co_await engine::NextFrame{};

  for (;;) {
    const float dt = engine::Time::DeltaTime();
    playMicros_ = engine::Time::GameTimeMicros() - startTime;
    playTime = static_cast<float>(static_cast<double>(playMicros_) / 1e6);

    secondTimer -= dt;
    if (secondTimer <= 0) {
      secondTimer += 1.0f;
      Exp += 1.0f;
      if (player) {
        if (!player->CountChallenge(eChallengeType::SurviveRun)) player->CountChallenge(eChallengeType::SurviveTotal);
        if (!noticed && !player->IsChallenge(eChallengeType::None) &&
            player->challengeCurValue >= player->_challengeMaxValue) {
          noticed = true;
          MenuChallengeCompleted();
        }
      }
    }

    if (!fogColors.empty()) {
      fogTimer -= dt;
      if (fogTimer <= 0) {
        fogTimer += 20.0f;
        fogIndex = (fogIndex + 1) % static_cast<int>(fogColors.size());
      }
      const engine::Color target = fogColors[static_cast<size_t>(fogIndex)];
      engine::RenderSettings::SetFogColor(engine::Color::Lerp(engine::RenderSettings::FogColor(), target, dt * _fogLerpTime));
      // The obstacles' shade for this water follows at the same pace.
      if (static_cast<size_t>(fogIndex) < fogTints.size())
        engine::RenderSettings::SetTint(
            engine::Color::Lerp(engine::RenderSettings::Tint(), fogTints[static_cast<size_t>(fogIndex)], dt * _fogLerpTime));
    }
    co_await engine::NextFrame{};
  }
}

engine::Task GameSystem::GameOverState() {
  if (FrameWork::gSound) FrameWork::gSound->Stop(kRunMusic, 0.5f);
  SetGroundScroll(0);
  FreezeCourse(true);
  co_await engine::WaitSeconds{1.0f};

  // A played-back run takes its revive where its recording took it: no offer is shown.
  if (!runs_.Armed()) QueuePanel("_Revive", eUICmd::Show, 0.2f);
  co_await engine::WaitSeconds{1.0f};

  ClearCourse();
}

void GameSystem::ClearCourse() {
  courseCleared_ = true;
  if (_startArea) {
    _startArea->Speed = 0;
    _startArea->GetGameObject().SetActive(false);
    _startArea->SetEnabled(true);
  }
  for (Area* area : _activeAreaList) {
    // A cleared area did not retire: its trap goes back to rest for its next pass.
    if (engine::Animator* anim = area->GetAnimator()) anim->SetBool("Trap", false);
    area->GetGameObject().SetActive(false);
    area->SetEnabled(true);
  }
}

void GameSystem::QuitRun() {
  if (gameState != eGameState::Playing && gameState != eGameState::GameOver) return;
  if (FrameWork::gSound) FrameWork::gSound->Stop(kRunMusic, 0.5f);
  if (engine::GameObject* fish = SelectedFish()) fish->SetActive(false);
  SetTouchInput(false);
  ClearCourse();
  SetGameState(eGameState::Prepare);
}

engine::Task GameSystem::LoadGround() {
  gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable("ground") : nullptr;
  gmResourceAccess* loader = FrameWork::gResource ? FrameWork::gResource->Load() : nullptr;
  if (!table || !loader) {
    engine::Log::Error("LoadGround: the \"ground\" table or the resource system is missing");
    co_return;
  }
  auto progress = [](int add) {
    if (FrameWork::gPanels) FrameWork::gPanels->AddLoadingProgress(add);
  };
  _areaList.reserve(static_cast<size_t>(table->GetItemCount()));
  _activeAreaList.reserve(kPoolAreas);
  freeAreas_.reserve(kPoolAreas);
  for (std::int32_t id : table->GetTableIDList()) {
    const std::string type = table->ItemID2Value<std::string>(id, "_Type");
    const std::string path = table->ItemID2Value<std::string>(id, "_Object");
    std::shared_ptr<engine::Template> tpl;
    co_await loader->LoadAssetAsync<engine::Template>(path, [&tpl](std::shared_ptr<engine::Template> t) { tpl = std::move(t); });
    if (!tpl) {
      engine::Log::Error("LoadGround: the course piece '{}' is missing", path);
      continue;
    }
    engine::GameObject* go = nullptr;
    try {
      go = engine::Instantiate(*tpl);
    } catch (const engine::TemplateError& e) {
      engine::Log::Error("LoadGround: {}", e.what());
      continue;
    }
    if (type == "Ground") {
      _ground = go;
      progress(4);
    } else if (type == "Start") {
      _startArea = gmUtility::GetComponent<Area>(go);
      progress(4);
    } else if (Area* area = gmUtility::GetComponent<Area>(go)) {
      _areaList.push_back(area);
      progress(2);
    } else {
      engine::Log::Error("LoadGround: the course area '{}' has no Area", path);
    }
  }
}

void GameSystem::CreateNextArea() {
  const int t = GetPlayTime();
  const size_t n = _activeAreaList.size();
  // One group per call at most, and only onto exactly the groups before it.
  auto append = [&](size_t from) {
    for (size_t i = from; i < from + kAreaGroup && i < _areaList.size(); ++i) _activeAreaList.push_back(_areaList[i]);
  };
  if (t >= 90 && n == 15) append(15);
  else if (t >= 60 && n == 10) append(10);
  else if (t >= 30 && n == 5) append(5);
  else if (n == 0) append(0);

  freeAreas_.clear();
  for (Area* area : _activeAreaList)
    if (!area->GetGameObject().ActiveSelf()) freeAreas_.push_back(area);
  if (freeAreas_.empty()) {
    engine::Log::Warning("CreateNextArea: no free area among the {} of the pool", _activeAreaList.size());
    return;
  }
  Area* next = freeAreas_[static_cast<size_t>(runs_.Course().Range(0, static_cast<int>(freeAreas_.size())))];
  // Each pass comes as laid out or mirrored from one wall to the other, drawn from the run's
  // stream like the area: twice the ways a run can open and go on, the same again in a replay.
  const bool mirrored = runs_.Course().Range(0, 2) == 1;
  next->Speed = Speed();
  next->OnCreateNextArea = [this] { CreateNextArea(); };
  next->GetGameObject().SetActive(true);
  next->SetMirrored(mirrored);
  next->Begin();
}

// The menu's part of a run (the tutorial finger, the challenge notice).
void GameSystem::MenuShowTutorial() {
  if (MenuView* menu = FrameWork::Menu()) menu->ShowTutorial();
}
void GameSystem::MenuChallengeCompleted() {
  if (MenuView* menu = FrameWork::Menu()) menu->ChallengeCompleted();
}

ENGINE_REGISTER_COMPONENT(GameSystem, t) {
  t.Property("_speed", &GameSystem::Speed, &GameSystem::SetSpeed);
  t.Property("_fogLerpTime", &GameSystem::FogLerpTime, &GameSystem::SetFogLerpTime);
  t.Property("fogColors", &GameSystem::FogColors, &GameSystem::SetFogColors);
  t.Property("fogTints", &GameSystem::FogTints, &GameSystem::SetFogTints);
}

}  // namespace reef
