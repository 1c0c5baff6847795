#include "app/Autopilot.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/ScreenQuery.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/prefs/CollectionSerializer.h"
#include "engine/prefs/Obscured.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "game/Area.h"
#include "game/CameraMng.h"
#include "game/GameSystem.h"
#include "game/MyManualTranslate2D.h"
#include "player/PlayerSystem.h"
#include "ui/UISystem.h"

namespace reef::app {
namespace {

constexpr double kSettle = 1.2;       // seconds in the menu before the bot acts (credits, level-up)
constexpr double kStuck = 60.0;       // seconds outside a run with nothing to press: the game is stuck
constexpr double kRetryLeave = 3.0;   // seconds before trying again to leave a panel that stays
constexpr int kMaxDragPixels = 90;    // one frame's drag at most (a quick flick)
// The human model's finger: how fast it moves (reference pixels per second), how far off its
// aim lands (reference pixels and a share of the move, one standard deviation) and how long one
// aim holds.
constexpr float kFingerSpeed = 1400.0f;
constexpr float kAimError = 6.0f;
constexpr float kAimShare = 0.1f;
// Obstacles must stand out from what is behind them from this many seconds before they reach the
// fish; their contrast is read every few frames.
constexpr float kContrastAhead = 1.5f;
constexpr long long kContrastEvery = 6;
constexpr double kAimHold = 0.3;
constexpr const char* kLabels[3] = {"Good", "Excellent", "Great"};

// The fog mood the picture shows: the colour of the game's fog cycle nearest to the fog now (it
// follows its target over a few seconds, so a fresh target is not yet what the eye gets).
int ShownFogMood(const GameSystem& game) {
  const std::vector<engine::Color>& moods = game.FogColors();
  const engine::Color now = engine::RenderSettings::FogColor();
  int nearest = game.FogIndex();
  float best = -1;
  for (size_t i = 0; i < moods.size(); ++i) {
    const float dr = moods[i].r - now.r, dg = moods[i].g - now.g, db = moods[i].b - now.b;
    const float d = dr * dr + dg * dg + db * db;
    if (best < 0 || d < best) best = d, nearest = static_cast<int>(i);
  }
  return nearest;
}

// The panels the menu opens: name, the menu's button, the panel's close button.
struct VisitPanel {
  const char* name;
  const char* open;
  const char* close;
};
constexpr VisitPanel kVisits[3] = {{"_Store", "Prepare/Store", "Corner/Close"},
                                   {"_Ranking", "Prepare/Rank", "Close"},
                                   {"_Setting", "Prepare/Corner/Option", "Close"}};
constexpr int kStore = 0;

// The number a shown label at `path` below `root` reads ("1,250" is 1250), -1 when it shows
// none. Of siblings with the label's name (a sprite and its label), the one with the label.
long long Reads(engine::GameObject* root, std::string_view path) {
  const size_t slash = path.rfind('/');
  engine::GameObject* parent = slash == std::string_view::npos ? root : Below(root, path.substr(0, slash));
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!Shown(parent)) return -1;
  for (engine::Transform* child : parent->GetTransform().Children()) {
    engine::GameObject& o = child->GetGameObject();
    const engine::UILabel* label = o.GetComponent<engine::UILabel>();
    if (o.Name() != name || !label || !Shown(&o)) continue;
    long long v = -1;
    for (char c : label->Text()) {
      if (c == '/') break;  // "7/30": the first number
      if (c >= '0' && c <= '9') v = (v < 0 ? 0 : v * 10) + (c - '0');
    }
    return v;
  }
  return -1;
}

double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The p-th percentile by nearest rank (p in 0..100).
int Percentile(std::vector<int> v, int p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t rank = static_cast<size_t>(std::ceil(static_cast<double>(p) / 100.0 * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

const char* PlayerName(Autopilot::Config::Player p) {
  switch (p) {
    case Autopilot::Config::Player::Human: return "human";
    case Autopilot::Config::Player::Idle: return "idle";
    default: return "bot";
  }
}

// The process's resident size (MiB), -1 where it cannot be read.
long ResidentMiB() {
  long pages = -1, resident = -1;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
  }
  return resident < 0 ? -1 : resident * static_cast<long>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

const char* StateName(eGameState s) {
  switch (s) {
    case eGameState::Prepare: return "Prepare";
    case eGameState::Playing: return "Playing";
    case eGameState::GameOver: return "GameOver";
    default: return "another state";
  }
}

}  // namespace

bool Autopilot::ParsePlayer(const std::string& name, Config::Player& out) {
  for (Config::Player p : {Config::Player::Bot, Config::Player::Human, Config::Player::Idle})
    if (name == PlayerName(p)) {
      out = p;
      return true;
    }
  return false;
}

Autopilot::Autopilot(engine::Engine& engine, Config config)
    : engine_(engine),
      config_(config),
      random_(config.seed),
      hand_(config.seed * 2654435761u + 0x9E3779B9u),
      input_(engine) {
  tick_ = engine_.Hooks().poll.Connect([this] { Tick(); });
  areas_.reserve(32);
  obstacleLayer_ = engine_.Physics().Layers().IndexOf("Obstacle");
}

void Autopilot::FrameTook(double seconds) {
  if (loaded_) longestFrame_ = std::max(longestFrame_, seconds);
}

void Autopilot::Tick() {
  ++frames_;
  if (done_ || hold_) return;
  GameSystem* game = FrameWork::gGame;
  if (!game || !FrameWork::gPlayer || !FrameWork::gUI) return;
  const eGameState state = game->GetGameState();
  if (!loaded_ && state != eGameState::Prepare) return;  // still loading
  now_ = engine_.GetClock().RealTime();
  if (!loaded_) {
    lastProgress_ = now_;
    preparedAt_ = frames_;
  }
  loaded_ = true;
  if (readyAt_ == 0 && Pressable(Panel("_Menu"), "Prepare/Start")) {
    readyAt_ = frames_;
    engine::Log::Info("Autopilot: the menu came at frame {} and answers from frame {}, resident size {} MiB", preparedAt_,
                      readyAt_, ResidentMiB());
  }
  if (state != lastState_) {
    OnStateChange(lastState_, state);
    lastState_ = state;
    stateSince_ = lastProgress_ = now_;
  }
  if (inRun_) CountNearMisses();
  if (inRun_ && state == eGameState::Playing) Look();
  if (state != eGameState::Playing && now_ - lastProgress_ > kStuck) {
    Fail(std::string("nothing to press for a minute in ") + StateName(state));
    return;
  }

  // Whatever sits on top takes the hand first: the ads, then the popups.
  engine::GameObject* video = engine_.GetScene().Find("House Video");
  if (Shown(video)) {
    ReleaseFinger();  // watched to the end for the reward
    lastProgress_ = now_;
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
    ReleaseFinger();
    Revive();
    return;
  }
  switch (state) {
    case eGameState::Playing: Steer(); break;
    case eGameState::Prepare: Menu(); break;
    default: ReleaseFinger(); break;  // the crash: the revive panel comes
  }
}

void Autopilot::OnStateChange(eGameState from, eGameState to) {
  GameSystem& game = *FrameWork::gGame;
  pending_ = nullptr;
  if (to == eGameState::Playing && from != eGameState::GameOver) {
    inRun_ = true;
    nearMisses_ = 0;
    hit_.clear();
    opening_.clear();
    std::fill(std::begin(labelShown_), std::end(labelShown_), false);
    sight_.ResetSum();
  }
  if (to == eGameState::Playing) {  // a new run or a revive: a fresh course in front
    sight_.Forget();
    seen_.clear();
    intents_.clear();
    pendingMove_ = {};
  }
  if (to == eGameState::GameOver) {
    runTime_ = game.GetPlayTime();
    reviveThisTime_ = std::uniform_real_distribution<float>(0, 1)(random_) < 0.4f;
    hit_.clear();
    if (engine::GameObject* fish = FrameWork::gPlayer->GetPlayer())
      if (auto* body = fish->GetComponent<engine::Collider>()) {
        areas_.clear();
        for (Area* a : game.ActiveAreaList()) areas_.push_back(&a->GetGameObject());
        if (game.StartArea()) areas_.push_back(&game.StartArea()->GetGameObject());
        if (game.Ground()) areas_.push_back(game.Ground());
        pilot_.See(areas_, game.Speed());
        const engine::GameObject* hit = pilot_.TouchingObject(body->ComputeWorldShape());
        hit_ = hit ? hit->Name() : std::string();
        hitSeen_.clear();
        if (hit) {
          // Where it happened, for reading deaths: the area the obstacle belongs to, where in it
          // the obstacle stands, and where the fish and the obstacle were across the course.
          const engine::GameObject* area = hit;
          while (area && !area->GetComponent<Area>() && area->GetTransform().Parent())
            area = &area->GetTransform().Parent()->GetGameObject();
          const engine::Vector3 f = fish->GetTransform().Position(), o = hit->GetTransform().Position();
          const float inArea = area ? o.x - area->GetTransform().Position().x : 0.0f;
          engine::Log::Info("Autopilot death {}: {} of {} (x {:.1f} in it) at y {:.2f} z {:.2f}, the fish at y {:.2f} "
                            "z {:.2f}, fog {} at {} s",
                            runSeconds_.size() + 1, hit->Name(), area ? area->Name() : "nothing", inArea, o.y, o.z, f.y,
                            f.z, game.FogIndex(), runTime_);
        }
        if (hit && hit->Layer() == obstacleLayer_) {
          // Fair when what hit was in sight for at least the reaction time.
          const double seen = sight_.LongestSeen(hit, engine_.GetClock().GameTime());
          ++obstacleDeaths_;
          if (seen < config_.reaction) ++unfairDeaths_;
          hitSeen_ = fmt::format("{:.2f} s", seen);
        }
      }
    runPoints_ = game.Point;
  }
  if (to == eGameState::Prepare) {
    visitDecided_ = false;
    if (inRun_) EndRun();
  }
}

void Autopilot::EndRun() {
  inRun_ = false;
  runEnded_ = true;
  runSeconds_.push_back(runTime_);
  engine::Log::Info("Autopilot run {}: {} s, {} points, near misses {}, hit {}", runSeconds_.size(), runTime_,
                    runPoints_, nearMisses_, hit_.empty() ? "nothing" : hit_);
  engine::Log::Info("Autopilot opening {}: {}", runSeconds_.size(), opening_.empty() ? "none" : opening_);
  const RunSight::Totals& t = sight_.Sum();
  engine::Log::Info("Autopilot sight {}: passed obstacles cover {:.2f} % of the picture on average, {:.2f} % at most; "
                    "the fish covered in {} of {} frames; an obstacle at the fish's depth hidden by the fish in {} "
                    "frames; the obstacle that hit was in sight {}; the lowest contrast of an obstacle ahead {:.2f}:1 ({})",
                    runSeconds_.size(), t.frames ? 100.0 * t.passedCover / static_cast<double>(t.frames) : 0.0,
                    100.0 * t.worstCover, t.framesFishCovered, t.frames, t.framesHiddenByFish,
                    hitSeen_.empty() ? "(none)" : hitSeen_, sight_.LowestContrast().lowest, sight_.LowestContrast().name);
  const RunSight::Contrast& c = sight_.LowestContrast();
  if (c.lowest > 0 && (lowestContrast_.lowest == 0 || c.lowest < lowestContrast_.lowest)) lowestContrast_ = c;
  RunSight::AddTally(contrast_, sight_.ContrastShares());
  sessionSight_.frames += t.frames;
  sessionSight_.passedCover += t.passedCover;
  sessionSight_.worstCover = std::max(sessionSight_.worstCover, t.worstCover);
  sessionSight_.fishCovered += t.fishCovered;
  sessionSight_.framesFishCovered += t.framesFishCovered;
  sessionSight_.hiddenByFish += t.hiddenByFish;
  sessionSight_.framesHiddenByFish += t.framesHiddenByFish;
}

void Autopilot::Look() {
  if (opening_.empty())  // the first area of the course after the start piece: how the run opens
    for (const Area* a : FrameWork::gGame->ActiveAreaList())
      if (a->GetGameObject().ActiveInHierarchy())
        opening_ = a->GetGameObject().Name() + (a->Mirrored() ? " mirrored" : "");
  engine::GameObject* fish = FrameWork::gPlayer->GetPlayer();
  CameraMng* cameras = CameraMng::I();
  if (!Shown(fish) || !cameras || !cameras->CameraGame || !cameras->CameraGame->IsRendering()) return;
  const engine::MeshRenderer* body = nullptr;
  for (engine::MeshRenderer* r : fish->GetComponentsInChildren<engine::MeshRenderer>(false))
    if (r->GetGameObject().Name() == "Model") body = r;
  float tail = 0, nose = 0;
  if (auto* volume = fish->GetComponent<engine::Collider>()) {
    const engine::WorldShape shape = volume->ComputeWorldShape();
    tail = std::max(0.0f, fish->GetTransform().Position().x - shape.min.x);
    nose = std::max(0.0f, shape.max.x - fish->GetTransform().Position().x);
  }
  sight_.Look(engine_, *cameras->CameraGame, body, tail, nose, obstacleLayer_, engine_.GetClock().GameTime());
  // The picture the look saw, where it can be read (the software renderer's): every few frames.
  if (frames_ % kContrastEvery != 0) return;
  if (engine::RenderDevice* device = engine_.Rendering().Device())
    if (const SDL_Surface* picture = device->SoftwareSurface())
      sight_.MeasureContrast(*picture, fish->GetTransform().Position().x, FrameWork::gGame->Speed(), kContrastAhead,
                             ShownFogMood(*FrameWork::gGame));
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
  if (visiting_ >= 0) {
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
  }
  if (!visitDecided_) {
    // Before a run: each panel once early on, the store whenever the points shown reach the
    // price last seen there, and now and then one of them.
    visitDecided_ = true;
    const long long points = Reads(Panel("_Menu"), "TopRight/PointBox/Point");
    visitPick_ = -1;
    if (visitsDone_ < 3) visitPick_ = visitsDone_;
    else if (!collectionFull_ && randomPrice_ >= 0 && points >= randomPrice_) visitPick_ = kStore;
    else if (runSeconds_.size() % 4 == 0) visitPick_ = static_cast<int>(random_() % 3);
  }
  // The result card of the last run: "Again" at once, unless a panel is due first ("Menu").
  if (engine::UIButton* again = Pressable(Panel("_Menu"), "Result/Again")) {
    if (visitPick_ < 0) ClickWhenReady(again);
    else ClickWhenReady(Pressable(Panel("_Menu"), "Result/Menu"));
    return;
  }
  if (visitPick_ >= 0) {
    ++visitsDone_;
    StartVisit(std::exchange(visitPick_, -1));
    return;
  }
  ClickWhenReady(Pressable(Panel("_Menu"), "Prepare/Start"));
}

void Autopilot::StartVisit(int panel) {
  visiting_ = panel;
  visitOpen_ = false;
  visitUntil_ = leaveAt_ = 0;
  shopped_ = false;
  browseSteps_ = static_cast<int>(random_() % 4);
  leaveByKey_ = random_() % 3 == 0;
  Visit();
}

void Autopilot::Visit() {
  const VisitPanel& v = kVisits[visiting_];
  engine::GameObject* panel = Panel(v.name);
  if (!Shown(panel)) {
    if (visitOpen_) {  // it was open and has closed: back in the menu, ready
      visiting_ = -1;
      stateSince_ = now_ - kSettle;
      lastProgress_ = now_;
      return;
    }
    ClickWhenReady(Pressable(Panel("_Menu"), v.open));
    return;
  }
  if (!visitOpen_) {
    visitOpen_ = true;
    lastProgress_ = now_;
    visitUntil_ = now_ + 1.0 + std::uniform_real_distribution<double>(0, 1.5)(random_);
  }
  if (visiting_ == kStore && !shopped_) {
    Shop(*panel);
    return;
  }
  if (now_ < visitUntil_) return;
  if (leaveAt_ > 0 && now_ < leaveAt_ + kRetryLeave) return;  // on its way out
  if (leaveAt_ == 0 && leaveByKey_) {
    input_.Key(SDLK_ESCAPE);  // a keyboard player
    leaveAt_ = now_;
    return;
  }
  if (ClickWhenReady(Pressable(panel, v.close))) leaveAt_ = now_;
}

// In the store: a look at a few fish of the carousel, then a fish bought when the points shown
// reach a price shown: the centred locked fish's own, or a random new one's.
void Autopilot::Shop(engine::GameObject& store) {
  const long long points = Reads(&store, "Points/MyPoint");
  const long long randomPrice = Reads(&store, "BuyRand/RandomPrice");
  if (randomPrice >= 0) randomPrice_ = randomPrice;
  collectionFull_ = Reads(&store, "Owned/Count") >= PlayerSystem::kFishCount;
  if (browseSteps_ > 0) {
    if (ClickWhenReady(Pressable(&store, browseSteps_ % 2 ? "ArrowR" : "ArrowL"))) --browseSteps_;
    return;
  }
  if (engine::UIButton* buy = Pressable(&store, "Buy")) {
    const long long price = Reads(&store, "Buy/BuyPrice");
    if (price >= 0 && points >= price) {
      if (ClickWhenReady(buy)) shopped_ = true;
      return;
    }
  }
  if (!collectionFull_ && randomPrice >= 0 && points >= randomPrice) {
    if (engine::UIButton* buy = Pressable(&store, "BuyRand")) {
      if (ClickWhenReady(buy)) shopped_ = true;
      return;
    }
    if (now_ < visitUntil_ + 5.0) return;  // the button comes back once the draw's effect is over
  }
  if (now_ >= visitUntil_) shopped_ = true;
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
  if (config_.giveUpAfter > 0 && game.GetPlayTime() >= config_.giveUpAfter) {
    ReleaseFinger();  // tired: the fish swims on where it is until something meets it
    return;
  }
  if (config_.player == Config::Player::Idle) {
    ReleaseFinger();  // hands off: the fish swims where it started
    return;
  }
  areas_.clear();
  for (Area* a : game.ActiveAreaList()) areas_.push_back(&a->GetGameObject());
  if (game.StartArea()) areas_.push_back(&game.StartArea()->GetGameObject());
  if (game.Ground()) areas_.push_back(game.Ground());
  const bool human = config_.player == Config::Player::Human;
  if (human) {
    // Only what the picture has shown: an obstacle counts once it has been in sight for the
    // reaction time, and is remembered (behind the fish's own body, say) until it has passed.
    // The walls are always in view.
    const double now = engine_.GetClock().GameTime();
    for (const RunSight::Seen& s : sight_.InSight())
      if (now - s.since >= config_.reaction) seen_.insert(s.object);
    std::erase_if(seen_, [](const engine::GameObject* o) {
      return !o->ActiveInHierarchy() || o->GetTransform().Position().x < -3.0f;
    });
    pilot_.See(areas_, game.Speed(), &seen_, obstacleLayer_);
  } else {
    pilot_.See(areas_, game.Speed());
  }
  const engine::Vector3 position = fish->GetTransform().Position();
  const engine::Vector3 heading = position + steer->RemainingDelta();
  const float lag = steer->Dampening > 0 ? 1.0f / steer->Dampening : 0.0f;
  if (!human) {
    const CoursePilot::Plan plan = pilot_.Choose(body->ComputeWorldShape(), position, heading, game.Speed(), lag);
    Drag(plan.target, heading, kMaxDragPixels);
    return;
  }
  // The human model decides from what it sees now, and its finger makes the move a reaction
  // time later: it plans for where the fish will be by then (the course a reaction time nearer,
  // the fish gliding on towards where the moves its finger is about to make take it).
  const float r = config_.reaction;
  engine::Vector3 expected = heading + pendingMove_;
  const float glide = lag > 0 ? 1.0f - std::exp(-r / lag) : 1.0f;
  engine::Vector3 then = position + (expected - position) * glide;
  then.x = position.x + game.Speed() * r;
  expected.x = then.x;
  const engine::WorldShape bodyThen = CoursePilot::Shifted(body->ComputeWorldShape(), then - position);
  const CoursePilot::Plan plan = pilot_.Choose(bodyThen, then, expected, game.Speed(), lag);
  const double now = engine_.GetClock().GameTime();
  engine::Vector3 move = plan.target - expected;
  move.x = 0;
  move += AimError(move);
  intents_.push_back({now, move});
  pendingMove_ += move;
  engine::Vector3 due{};
  while (!intents_.empty() && intents_.front().at <= now - config_.reaction) {
    due += intents_.front().move;
    pendingMove_ -= intents_.front().move;
    intents_.pop_front();
  }
  const float dt = static_cast<float>(engine_.GetClock().GameDelta());
  Drag(heading + due, heading, std::max(1, static_cast<int>(kFingerSpeed * dt)));
}

engine::Vector3 Autopilot::AimError(engine::Vector3 move) {
  // A finger lands a little off where it means to: a finger-sized error (reference pixels of
  // drag) and a tenth of the move, once for each aim.
  const double now = engine_.GetClock().GameTime();
  if (now < aimErrorUntil_) return {};
  aimErrorUntil_ = now + kAimHold;
  auto* steer = FrameWork::gPlayer->GetPlayer()->GetComponent<MyManualTranslate2D>();
  const float perPixelZ = std::fabs((steer->DirectionA() * steer->Multiplier()).z);
  const float perPixelY = std::fabs((steer->DirectionB() * steer->Multiplier()).y);
  std::normal_distribution<float> off(0.0f, 1.0f);
  return {0, off(hand_) * (kAimError * perPixelY + kAimShare * std::fabs(move.y)),
          off(hand_) * (kAimError * perPixelZ + kAimShare * std::fabs(move.z))};
}

// A drag towards `target` for the fish now heading to `heading`: world distance → reference
// pixels of drag → window pixels, at most `maxPixels` window pixels this frame.
void Autopilot::Drag(engine::Vector3 target, engine::Vector3 heading, int maxPixels) {
  auto* steer = FrameWork::gPlayer->GetPlayer()->GetComponent<MyManualTranslate2D>();
  const engine::Vector3 a = steer->DirectionA() * steer->Multiplier();
  const engine::Vector3 b = steer->DirectionB() * steer->Multiplier();
  const engine::DragRecognizer& drags = engine_.Drags();
  const float toWindow = drags.ReferenceResolution().y > 0 ? drags.ViewSize().y / drags.ReferenceResolution().y : 1;
  const engine::Vector3 d = target - heading;
  float px = std::fabs(a.z) > 1e-6f ? d.z / a.z : 0.0f;
  float py = std::fabs(b.y) > 1e-6f ? d.y / b.y : 0.0f;
  carryX_ += px * toWindow;
  carryY_ -= py * toWindow;  // window y runs down
  int dx = std::clamp(static_cast<int>(std::lround(carryX_)), -maxPixels, maxPixels);
  int dy = std::clamp(static_cast<int>(std::lround(carryY_)), -maxPixels, maxPixels);
  if (config_.player == Config::Player::Human) {
    // A finger's speed bounds the whole move, not each axis; what it cannot make now is not owed.
    const float length = std::hypot(carryX_, carryY_), limit = static_cast<float>(maxPixels) * toWindow;
    const float k = length > limit ? limit / length : 1.0f;
    dx = static_cast<int>(std::lround(carryX_ * k));
    dy = static_cast<int>(std::lround(carryY_ * k));
    carryX_ = static_cast<float>(dx);
    carryY_ = static_cast<float>(dy);
  }
  if (dx == 0 && dy == 0) return;

  const int w = static_cast<int>(drags.ViewSize().x), h = static_cast<int>(drags.ViewSize().y);
  if (fingerDown_ && (fingerX_ + dx < w / 8 || fingerX_ + dx > w - w / 8 || fingerY_ + dy < h / 5 ||
                      fingerY_ + dy > h - h / 5))
    ReleaseFinger();  // at the edge of the screen: lift the finger and put it down again
  if (!fingerDown_) {
    fingerX_ = w / 2;
    fingerY_ = h / 2;
    input_.Press({fingerX_, fingerY_});
    fingerDown_ = true;
    return;  // the drag moves from the next frame on
  }
  fingerX_ += dx;
  fingerY_ += dy;
  carryX_ -= static_cast<float>(dx);
  carryY_ -= static_cast<float>(dy);
  input_.MoveTo({fingerX_, fingerY_});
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

  // The profile as its file holds it, read back from the disk the way the game reads it at
  // start-up (a store kept in memory only has no file: then what it holds).
  engine::SecurePrefs& live = engine::SecurePrefs::Default();
  std::unique_ptr<engine::SecurePrefs> disk;
  if (live.Persistent()) {
    if (!live.Flush()) fails.push_back("the profile was not saved");
    disk = live.ReadBack();
    if (!disk) fails.push_back("the saved profile cannot be read back");
  }
  engine::SecurePrefs& store = disk ? *disk : live;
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
    for (const engine::ObscuredInt& id : engine::LoadCollection<std::vector<engine::ObscuredInt>>(store, PlayerSystem::kMyFishListKey)) {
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

void Autopilot::Fail(const std::string& why) {
  engine::Log::Error("Autopilot: {} (after {} runs)", why, runSeconds_.size());
  failed_ = true;
  Finish();
}

void Autopilot::Finish() {
  if (done_) return;
  done_ = true;
  ReleaseFinger();
  const int best = runSeconds_.empty() ? 0 : *std::max_element(runSeconds_.begin(), runSeconds_.end());
  engine::Log::Info("Autopilot: resident size {} MiB after {} runs", ResidentMiB(), runSeconds_.size());
  engine::Log::Info("Autopilot: {} runs, median {} s, best {} s, longest frame {:.1f} ms", runSeconds_.size(),
                    Median(runSeconds_), best, LongestFrameMs());
  const RunSight::Totals& t = sessionSight_;
  engine::Log::Info("Autopilot: player {} (reaction {:.2f} s): median {} s, 10th percentile {} s, 90th percentile {} s; "
                    "unfair deaths {} of {}; passed obstacles cover {:.2f} % of the picture on average, {:.2f} % at "
                    "most; the fish covered in {} of {} frames; the lowest contrast of an obstacle ahead {:.2f}:1 ({}); "
                    "an obstacle at the fish's depth hidden by the fish in {} frames",
                    PlayerName(config_.player), config_.reaction, Median(runSeconds_), Percentile(runSeconds_, 10),
                    Percentile(runSeconds_, 90), unfairDeaths_, obstacleDeaths_,
                    t.frames ? 100.0 * t.passedCover / static_cast<double>(t.frames) : 0.0, 100.0 * t.worstCover,
                    t.framesFishCovered, t.frames, lowestContrast_.lowest, lowestContrast_.name, t.framesHiddenByFish);
  engine::Log::Info("Autopilot contrast of the obstacles ahead by fog mood: {}", RunSight::Describe(contrast_));
  for (const auto& [mood, tally] : contrast_) {
    std::string each;
    for (const auto& [name, share] : tally.byName)
      each += fmt::format("{}{} {:.1f} % of {}", each.empty() ? "" : ", ", name, share.Percent(), share.samples);
    engine::Log::Info("Autopilot contrast in fog {}: {}", mood, each);
  }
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
  if (const std::optional<SDL_Point> at = ClickPoint(button)) input_.Click(*at);
}

void Autopilot::ReleaseFinger() {
  carryX_ = carryY_ = 0;
  if (!fingerDown_) return;
  input_.Release({fingerX_, fingerY_});
  fingerDown_ = false;
}

}  // namespace reef::app
