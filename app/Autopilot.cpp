#include "app/Autopilot.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/Collider.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "framework/gmPlayerPrefs.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "game/MyManualTranslate2D.h"
#include "player/PlayerSystem.h"
#include "ui/UISystem.h"

namespace reef::app {
namespace {

constexpr double kSettle = 1.2;         // seconds in the menu before the bot acts (credits, level-up)
constexpr double kFallbackWait = 3.0;   // seconds without the expected panel before doing its part
constexpr int kMaxDragPixels = 90;      // one frame's drag at most (a quick flick)
constexpr const char* kLabels[3] = {"Good", "Excellent", "Great"};

bool Shown(const engine::GameObject* o) { return o && o->ActiveInHierarchy(); }

engine::GameObject* Below(engine::GameObject* o, std::string_view path) {
  if (!o) return nullptr;
  engine::Transform* t = o->GetTransform().Find(path);
  return t ? &t->GetGameObject() : nullptr;
}

// The button at `path` below `root` when a player could press it now.
engine::UIButton* Pressable(engine::GameObject* root, std::string_view path) {
  engine::GameObject* o = Below(root, path);
  if (!Shown(o)) return nullptr;
  engine::UIButton* b = o->GetComponent<engine::UIButton>();
  return b && b->IsEnabled() && b->Enabled() ? b : nullptr;
}

// The first pressable button below `root` whose object's name contains `word` (any case).
engine::UIButton* PressableNamed(engine::GameObject* root, std::string_view word) {
  if (!Shown(root)) return nullptr;
  for (engine::UIButton* b : root->GetComponentsInChildren<engine::UIButton>()) {
    std::string name = b->GetGameObject().Name();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find(word) != std::string::npos && b->IsEnabled() && b->Enabled()) return b;
  }
  return nullptr;
}

engine::GameObject* Panel(std::string_view name) { return FrameWork::gUI ? FrameWork::gUI->Find(name) : nullptr; }

double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

Autopilot::Autopilot(engine::Engine& engine, Config config)
    : engine_(engine), config_(config), random_(config.seed) {
  tick_ = engine_.Hooks().poll.Connect([this] { Tick(); });
  areas_.reserve(32);
}

void Autopilot::FrameTook(double seconds) {
  if (loaded_) longestFrame_ = std::max(longestFrame_, seconds);
}

void Autopilot::Tick() {
  if (done_ || hold_) return;
  GameSystem* game = FrameWork::gGame;
  if (!game || !FrameWork::gPlayer || !FrameWork::gUI) return;
  const eGameState state = game->GetGameState();
  if (!loaded_ && state != eGameState::Prepare) return;  // still loading
  loaded_ = true;
  now_ = engine_.GetClock().RealTime();
  if (state != lastState_) {
    OnStateChange(lastState_, state);
    lastState_ = state;
    stateSince_ = now_;
  }
  if (inRun_) CountNearMisses();

  // Whatever sits on top takes the hand first: the ads, then the popups.
  engine::GameObject* video = engine_.GetScene().Find("House Video");
  if (Shown(video)) {
    ReleaseFinger();  // watched to the end for the reward
    return;
  }
  if (engine::UIButton* close = Pressable(engine_.GetScene().Find("House Interstitial"), "Card/Close")) {
    ReleaseFinger();
    ClickWhenReady(close);
    return;
  }
  if (Shown(Panel("_LevelUp"))) {
    ReleaseFinger();
    ClickWhenReady(Pressable(Panel("_LevelUp"), "OK_Btn"));
    return;
  }
  if (Shown(Panel("_Revive"))) {
    sawRevivePanel_ = true;
    ReleaseFinger();
    Revive();
    return;
  }
  switch (state) {
    case eGameState::Playing: Steer(); break;
    case eGameState::GameOver:
      ReleaseFinger();
      if (!sawRevivePanel_ && now_ - stateSince_ > kFallbackWait) {
        if (!warnedNoRevive_) engine::Log::Warning("Autopilot: no revive panel after a crash; going back to the menu");
        warnedNoRevive_ = true;
        game->SetGameState(eGameState::Prepare);
      }
      break;
    case eGameState::Prepare: Menu(); break;
    default: break;
  }
}

void Autopilot::OnStateChange(eGameState from, eGameState to) {
  GameSystem& game = *FrameWork::gGame;
  pending_ = nullptr;
  if (to == eGameState::Playing && from != eGameState::GameOver) {
    inRun_ = true;
    nearMisses_ = 0;
    hit_.clear();
    std::fill(std::begin(labelShown_), std::end(labelShown_), false);
  }
  if (to == eGameState::GameOver) {
    runTime_ = game.GetPlayTime();
    sawRevivePanel_ = false;
    reviveThisTime_ = std::uniform_real_distribution<float>(0, 1)(random_) < 0.4f;
    hit_.clear();
    if (engine::GameObject* fish = FrameWork::gPlayer->GetPlayer())
      if (auto* body = fish->GetComponent<engine::Collider>()) {
        areas_.clear();
        for (Area* a : game.ActiveAreaList()) areas_.push_back(&a->GetGameObject());
        if (game.StartArea()) areas_.push_back(&game.StartArea()->GetGameObject());
        if (game.Ground()) areas_.push_back(game.Ground());
        pilot_.See(areas_);
        hit_ = pilot_.Touching(body->ComputeWorldShape());
      }
    runPoints_ = game.Point;
  }
  if (to == eGameState::Prepare && inRun_) EndRun();
}

void Autopilot::EndRun() {
  inRun_ = false;
  runEnded_ = true;
  runSeconds_.push_back(runTime_);
  engine::Log::Info("Autopilot run {}: {} s, {} points, near misses {}, hit {}", runSeconds_.size(), runTime_,
                    runPoints_, nearMisses_, hit_.empty() ? "nothing" : hit_);
}

void Autopilot::CountNearMisses() {
  engine::GameObject* menu = Panel("_Menu");
  for (int i = 0; i < 3; ++i) {
    const bool shown = Shown(Below(menu, kLabels[i]));
    if (shown && !labelShown_[i]) ++nearMisses_;
    labelShown_[i] = shown;
  }
}

void Autopilot::Revive() {
  engine::GameObject* panel = Panel("_Revive");
  if (engine::UIButton* revive = Pressable(panel, "Offer/Revive"); revive && reviveThisTime_) {
    ClickWhenReady(revive);
    return;
  }
  ClickWhenReady(Pressable(panel, "Offer/Skip"));  // no offer: the panel closes by itself
}

void Autopilot::Menu() {
  ReleaseFinger();
  if (!visiting_.empty()) {
    Visit();
    return;
  }
  if (now_ - stateSince_ < kSettle) return;
  if (runEnded_) {
    // The profile is compared once the run's credit is done: a level-up writes "Exp" at its end.
    if (FrameWork::gPlayer && FrameWork::gPlayer->LevelingUp()) return;
    runEnded_ = false;
    CheckInvariants();
    if (static_cast<int>(runSeconds_.size()) >= config_.runs) {
      Finish();
      return;
    }
    // Now and then a look at the other panels: each once early on, then one every fourth run.
    const size_t played = runSeconds_.size();
    static constexpr const char* kVisits[3][2] = {
        {"_Store", "Prepare/Store"}, {"_Ranking", "Prepare/Rank"}, {"_Setting", "Prepare/Corner/Option"}};
    int pick = -1;
    if (visitsDone_ < 3) pick = visitsDone_;
    else if (played % 4 == 0) pick = static_cast<int>(random_() % 3);
    if (pick >= 0) {
      ++visitsDone_;
      if (Pressable(Panel("_Menu"), kVisits[pick][1])) {
        visiting_ = kVisits[pick][0];
        visitUntil_ = 0;
        bought_ = false;
        escapeSent_ = false;
        pendingVisitButton_ = kVisits[pick][1];
        Visit();
        return;
      }
    }
  }
  engine::GameObject* menu = Panel("_Menu");
  if (engine::UIButton* start = Pressable(menu, "Prepare/Start")) {
    ClickWhenReady(start);
    return;
  }
  if (now_ - stateSince_ > kSettle + kFallbackWait) {
    if (!warnedNoStart_) engine::Log::Warning("Autopilot: the menu shows no start button; starting runs as it would");
    warnedNoStart_ = true;
    if (engine::GameObject* fish = FrameWork::gPlayer->GetPlayer()) fish->SetActive(false);
    FrameWork::gGame->SetGameState(eGameState::Playing, false);
  }
}

void Autopilot::Visit() {
  engine::GameObject* panel = Panel(visiting_);
  if (!Shown(panel)) {
    if (visitUntil_ > 0) {  // it was open and has closed
      visiting_.clear();
      stateSince_ = now_ - kSettle;  // back in the menu, ready
      return;
    }
    if (!ClickWhenReady(Pressable(Panel("_Menu"), pendingVisitButton_)) && now_ - stateSince_ > 30) visiting_.clear();
    return;
  }
  if (visitUntil_ == 0) visitUntil_ = now_ + 1.0 + std::uniform_real_distribution<double>(0, 1.5)(random_);
  PlayerSystem& player = *FrameWork::gPlayer;
  if (visiting_ == "_Store" && !bought_ && player.MyFishCount() < PlayerSystem::kFishCount &&
      player.Point() >= player.GetRandomPrice()) {
    if (engine::UIButton* buy = PressableNamed(panel, "buy")) {
      if (ClickWhenReady(buy)) bought_ = true;
      return;
    }
  }
  if (now_ < visitUntil_) return;
  if (now_ < visitUntil_ + 2.0) {
    if (!escapeSent_) PressKey(SDLK_ESCAPE);
    escapeSent_ = true;
    return;
  }
  ClickWhenReady(PressableNamed(panel, "close"));  // Escape did nothing: the close button
}

void Autopilot::Steer() {
  engine::TouchInput* touch = engine_.GetScene().FindObjectOfType<engine::TouchInput>();
  engine::GameObject* fish = FrameWork::gPlayer->GetPlayer();
  if (!touch || !touch->Enabled() || !Shown(fish)) {
    ReleaseFinger();
    return;
  }
  auto* body = fish->GetComponent<engine::Collider>();
  auto* steer = fish->GetComponent<MyManualTranslate2D>();
  if (!body || !steer) return;
  GameSystem& game = *FrameWork::gGame;
  areas_.clear();
  for (Area* a : game.ActiveAreaList()) areas_.push_back(&a->GetGameObject());
  if (game.StartArea()) areas_.push_back(&game.StartArea()->GetGameObject());
  pilot_.See(areas_);
  const engine::Vector3 position = fish->GetTransform().Position();
  const engine::Vector3 heading = position + steer->RemainingDelta();
  const float lag = steer->Dampening > 0 ? 1.0f / steer->Dampening : 0.0f;
  const CoursePilot::Plan plan = pilot_.Choose(body->ComputeWorldShape(), position, heading, game.Speed(), lag);

  // World distance → reference pixels of drag → window pixels.
  const engine::Vector3 a = steer->DirectionA() * steer->Multiplier();
  const engine::Vector3 b = steer->DirectionB() * steer->Multiplier();
  const engine::DragRecognizer& drags = engine_.Drags();
  const float toWindow = drags.ReferenceResolution().y > 0 ? drags.ViewSize().y / drags.ReferenceResolution().y : 1;
  const engine::Vector3 d = plan.target - heading;
  float px = std::fabs(a.z) > 1e-6f ? d.z / a.z : 0.0f;
  float py = std::fabs(b.y) > 1e-6f ? d.y / b.y : 0.0f;
  carryX_ += px * toWindow;
  carryY_ -= py * toWindow;  // window y runs down
  int dx = std::clamp(static_cast<int>(std::lround(carryX_)), -kMaxDragPixels, kMaxDragPixels);
  int dy = std::clamp(static_cast<int>(std::lround(carryY_)), -kMaxDragPixels, kMaxDragPixels);
  if (dx == 0 && dy == 0) return;

  const int w = static_cast<int>(drags.ViewSize().x), h = static_cast<int>(drags.ViewSize().y);
  if (fingerDown_ && (fingerX_ + dx < w / 8 || fingerX_ + dx > w - w / 8 || fingerY_ + dy < h / 5 ||
                      fingerY_ + dy > h - h / 5))
    ReleaseFinger();  // at the edge of the screen: lift the finger and put it down again
  if (!fingerDown_) {
    fingerX_ = w / 2;
    fingerY_ = h / 2;
    Mouse(SDL_MOUSEMOTION, fingerX_, fingerY_);
    Mouse(SDL_MOUSEBUTTONDOWN, fingerX_, fingerY_);
    fingerDown_ = true;
    return;  // the drag moves from the next frame on
  }
  fingerX_ += dx;
  fingerY_ += dy;
  carryX_ -= static_cast<float>(dx);
  carryY_ -= static_cast<float>(dy);
  Mouse(SDL_MOUSEMOTION, fingerX_, fingerY_, dx, dy);
}

void Autopilot::CheckInvariants() {
  PlayerSystem& p = *FrameWork::gPlayer;
  std::vector<std::string> fails;
  if (p.Point() < 0) fails.push_back("points are negative: " + std::to_string(p.Point()));
  if (p.Level() < 1 || p.Level() > PlayerSystem::kMaxLevel) fails.push_back("level out of 1..20: " + std::to_string(p.Level()));
  std::vector<int> owned(p.MyFishList().begin(), p.MyFishList().end());
  std::vector<int> sorted = owned;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) fails.push_back("an owned fish is listed twice");
  if (!sorted.empty() && (sorted.front() < 1 || sorted.back() > PlayerSystem::kFishCount))
    fails.push_back("an owned fish is out of 1..30");
  if (!std::binary_search(sorted.begin(), sorted.end(), p.CurrentFishId()))
    fails.push_back("the selected fish " + std::to_string(p.CurrentFishId()) + " is not owned");
  maxLastScore_ = std::max(maxLastScore_, p.LastScore());
  if (p.BestScore() < maxLastScore_)
    fails.push_back("best " + std::to_string(p.BestScore()) + " is below a last score " + std::to_string(maxLastScore_));

  // The profile as the store holds it, read the way the game reads it at start-up.
  engine::SecurePrefs& store = engine::SecurePrefs::Default();
  auto same = [&](std::string_view key, long long stored, long long memory) {
    if (stored != memory)
      fails.push_back(std::string(key) + " is " + std::to_string(stored) + " in the store but " +
                      std::to_string(memory) + " in play");
  };
  same(PlayerSystem::kBestScoreKey, store.GetInt(PlayerSystem::kBestScoreKey, 0), p.BestScore());
  same(PlayerSystem::kLastScoreKey, store.GetInt(PlayerSystem::kLastScoreKey, 0), p.LastScore());
  same(PlayerSystem::kPointKey, store.GetInt(PlayerSystem::kPointKey, 0), p.Point());
  same(PlayerSystem::kLevelKey, store.GetInt(PlayerSystem::kLevelKey, 1), p.Level());
  same(PlayerSystem::kFishIdKey, store.GetInt(PlayerSystem::kFishIdKey, 1), p.CurrentFishId());
  if (std::fabs(store.GetFloat(PlayerSystem::kExpKey, 0.0f) - p.Exp()) > 1e-3f)
    fails.push_back("Exp differs between the store and play");
  std::vector<int> stored;
  try {
    for (const engine::ObscuredInt& id : gmPlayerPrefs::LoadList<engine::ObscuredInt>(PlayerSystem::kMyFishListKey)) {
      const int v = id;
      if (v >= 1 && v <= PlayerSystem::kFishCount && std::find(stored.begin(), stored.end(), v) == stored.end())
        stored.push_back(v);
    }
  } catch (const std::exception& e) {
    fails.push_back(std::string("the stored owned-fish list cannot be read: ") + e.what());
  }
  if (std::find(stored.begin(), stored.end(), 1) == stored.end()) stored.push_back(1);  // as the game restores it
  if (stored != owned) fails.push_back("the owned fish in the store differ from those in play");

  for (const std::string& f : fails) engine::Log::Error("Autopilot: after run {}: {}", runSeconds_.size(), f);
  if (!fails.empty()) {
    failed_ = true;
    Finish();
  }
}

void Autopilot::Finish() {
  if (done_) return;
  done_ = true;
  ReleaseFinger();
  const int best = runSeconds_.empty() ? 0 : *std::max_element(runSeconds_.begin(), runSeconds_.end());
  engine::Log::Info("Autopilot: {} runs, median {} s, best {} s, longest frame {:.1f} ms", runSeconds_.size(),
                    Median(runSeconds_), best, LongestFrameMs());
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // the window closes as when the player closes it
  }
}

// ---- input ----------------------------------------------------------------------------------

bool Autopilot::ClickWhenReady(engine::UIButton* button) {
  if (!button) return false;
  if (pending_ != button) {
    pending_ = button;
    clickAt_ = now_ + std::uniform_real_distribution<double>(0.25, 0.6)(random_);  // the hand's way there
    return false;
  }
  if (now_ < clickAt_) return false;
  Click(*button);
  pending_ = nullptr;
  return true;
}

void Autopilot::Click(engine::UIButton& button) {
  auto* widget = button.GetGameObject().GetComponent<engine::UIWidget>();
  if (!widget) return;
  const engine::UIRoot* root = button.GetGameObject().GetComponentInParent<engine::UIRoot>();
  const float s = root ? root->Scale() : 1.0f;
  const float h = root ? root->ScreenSize().y : engine_.Drags().ViewSize().y;
  const engine::Rect& r = widget->WorldRect();
  const int x = static_cast<int>((r.x + r.width * 0.5f) * s), y = static_cast<int>(h - (r.y + r.height * 0.5f) * s);
  Mouse(SDL_MOUSEMOTION, x, y);
  Mouse(SDL_MOUSEBUTTONDOWN, x, y);
  Mouse(SDL_MOUSEBUTTONUP, x, y);
}

void Autopilot::PressKey(int key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  engine_.Events().Dispatch(e);
  e.type = SDL_KEYUP;
  engine_.Events().Dispatch(e);
}

void Autopilot::Mouse(std::uint32_t type, int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    if (fingerDown_) e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  engine_.Events().Dispatch(e);
}

void Autopilot::ReleaseFinger() {
  carryX_ = carryY_ = 0;
  if (!fingerDown_) return;
  Mouse(SDL_MOUSEBUTTONUP, fingerX_, fingerY_);
  fingerDown_ = false;
}

}  // namespace reef::app
