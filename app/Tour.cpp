#include "app/Tour.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/ScreenQuery.h"
#include "data/gmStringSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "game/Area.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "ui/FishItem.h"
#include "ui/UIStore.h"
#include "ui/UISystem.h"

namespace reef::app {
namespace {

constexpr int kTourRuns = 10;          // runs the bot may play before the scripted part starts anyway
                                       // (a shark right over the fish does not come in every run)
constexpr int kCrashAfter = 45;        // seconds: long enough for a revive offer and a level-up
constexpr double kStartupStep = 1.0 / 20;  // a slow device's frame during start-up
constexpr double kStepTimeout = 30;    // seconds a scripted screen may take to come up
constexpr double kRetry = 2.0;         // seconds before the hand tries a click or a key again

struct LanguageShot {
  const char* file;
  gmStringSystem::eLANGUAGE language;
};
constexpr LanguageShot kLanguages[] = {{"menu-ko", gmStringSystem::eLANGUAGE::Korean},
                                       {"menu-ja", gmStringSystem::eLANGUAGE::Japanese},
                                       {"menu-zh", gmStringSystem::eLANGUAGE::Chinese1}};
constexpr const char* kNearMissLabels[] = {"Good", "Excellent", "Great"};
constexpr const char* kPopups[] = {"_LevelUp", "_Store", "_Ranking", "_Setting", "_Revive", "_Loading"};

}  // namespace

const std::vector<std::string_view>& Tour::Screens() {
  static const std::vector<std::string_view> screens = {
      "logo",  "loading", "run-early", "run", "run-passing", "run-grown", "nearmiss", "pause", "revive", "levelup",
      "result", "menu",
      "store", "store-locked", "ranking", "settings", "menu-ko", "menu-ja", "menu-zh"};
  return screens;
}

Tour::Tour(engine::Engine& engine, std::filesystem::path dir, std::function<bool(const std::filesystem::path&)> shoot)
    : engine_(engine), dir_(std::move(dir)), shoot_(std::move(shoot)), pilot_(engine, {kTourRuns + 3, 11}) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    engine::Log::Error("Tour: cannot make the folder {}: {}", dir_.string(), ec.message());
    failed_ = done_ = true;
  }
}

double Tour::FrameSeconds(double dt) const { return loaded_ ? dt : std::max(dt, kStartupStep); }

void Tour::Take(const std::string& name) {
  if (!taken_.insert(name).second) return;
  const std::filesystem::path file = dir_ / (name + ".png");
  if (shoot_(file)) {
    engine::Log::Info("Tour: {}", file.string());
  } else {
    engine::Log::Error("Tour: cannot write {}", file.string());
    failed_ = true;
  }
}

// True once `now` has held for `seconds` of real time.
bool Tour::Held(const std::string& what, bool now, double seconds) {
  const double t = engine_.GetClock().RealTime();
  if (!now) {
    since_.erase(what);
    return false;
  }
  auto [it, fresh] = since_.try_emplace(what, t);
  return t - it->second >= seconds;
}

void Tour::AfterFrame() {
  if (done_) return;
  ++frames_;
  GameSystem* game = FrameWork::gGame;
  const eGameState state = game ? game->GetGameState() : eGameState::None;
  if (state != lastState_) {
    if (state == eGameState::Prepare && lastState_ == eGameState::GameOver) ++runsEnded_;
    lastState_ = state;
  }
  if (state == eGameState::Prepare) loaded_ = true;
  if (scripted_) {
    Script();
    return;
  }
  Play(state);

  // Back in the menu with the play pictures taken (or enough runs played): the tour's hand
  // takes over from here.
  bool played = true;
  for (const char* shot : {"run-early", "run", "run-passing", "run-grown", "nearmiss", "pause", "revive", "levelup"})
    played = played && Taken(shot);
  if (state == eGameState::Prepare && (played || runsEnded_ >= kTourRuns)) {
    scripted_ = true;
    pilot_.SetHold(true);
    Next(Step::Menu);
  }
}

// While the bot plays: each screen as it comes up, the bot held while its picture is due.
void Tour::Play(eGameState state) {
  GameSystem* game = FrameWork::gGame;
  if (frames_ == 20) Take("logo");
  const bool logoUp = engine_.GetScene().Find("Logo") != nullptr;
  if (Held("loading", state == eGameState::Loading && !logoUp && Shown("_Load"), 0.2)) Take("loading");

  bool label = false;
  engine::GameObject* menu = Panel("_Menu");
  for (const char* name : kNearMissLabels) label = label || Shown(Below(menu, name));
  const bool playing = state == eGameState::Playing;
  if (playing && game->GetPlayTime() >= 1 && game->GetPlayTime() < 3 && !label) Take("run-early");
  if (playing && game->GetPlayTime() >= 6 && !label) Take("run");
  if (playing && !Taken("run-passing") && SharkPassing()) Take("run-passing");
  engine::GameObject* fish = FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr;
  if (playing && fish && fish->ActiveInHierarchy() && fish->GetTransform().LocalScale().y >= 2.9f) Take("run-grown");
  if (Held("nearmiss", playing && label, 0.15)) Take("nearmiss");
  // The pause card, a little later in the same run: Escape pauses, Escape goes on.
  if (playing && Taken("run") && !Taken("pause") && game->GetPlayTime() >= 8) {
    const bool paused = menu && Shown(Below(menu, "Pause"));
    if (!paused && !pausePressed_) {
      Escape();
      pausePressed_ = true;
    }
    if (Held("pause", paused, 0.5)) {
      Take("pause");
      Escape();
    }
  }

  holdForShot_ = false;
  if (!Taken("revive") && Shown(Below(Panel("_Revive"), "Offer"))) {
    holdForShot_ = true;  // the count-down runs on; the bot decides once the picture is taken
    if (Held("revive", true, 1.5)) Take("revive");
  }
  // The reward comes under the interstitial of a run that ended without a revive: the bot
  // closes the card first.
  if (!Taken("levelup") && Shown("_LevelUp") && !engine_.GetScene().Find("House Interstitial")) {
    holdForShot_ = true;
    if (Held("levelup", Pressable(Panel("_LevelUp"), "OK_Btn") != nullptr, 0.6)) Take("levelup");
  }
  // A run that has shown what it can ends: the bot lets go and the course catches the fish.
  holdForCrash_ = playing && game->GetPlayTime() >= kCrashAfter;
  pilot_.SetHold(holdForShot_ || holdForCrash_);
}

// A shark right over the fish: above it and within a body's length of it along the course.
bool Tour::SharkPassing() const {
  GameSystem* game = FrameWork::gGame;
  engine::GameObject* fish = FrameWork::gPlayer ? FrameWork::gPlayer->GetPlayer() : nullptr;
  if (!game || !fish || !fish->ActiveInHierarchy()) return false;
  const engine::Vector3 at = fish->GetTransform().Position();
  for (Area* area : game->ActiveAreaList()) {
    if (!area->GetGameObject().ActiveInHierarchy()) continue;
    for (engine::Transform* child : area->GetTransform().Children()) {
      const engine::GameObject& o = child->GetGameObject();
      if (!o.ActiveInHierarchy() || !o.Name().starts_with("AiShark")) continue;
      const engine::Vector3 p = child->Position();
      if (std::fabs(p.x - at.x) < 0.6f && p.y > at.y + 0.3f && std::fabs(p.z - at.z) < 1.5f) return true;
    }
  }
  return false;
}

void Tour::Next(Step step) {
  step_ = step;
  stepSince_ = engine_.GetClock().RealTime();
  lastAction_ = -1;
  leaving_ = false;
  clicks_ = 0;
  since_.clear();
}

// From the menu, by the tour's own hand: one screen after another.
void Tour::Script() {
  const double now = engine_.GetClock().RealTime();
  auto giveUp = [&](const char* screen, Step next) {
    if (now - stepSince_ < kStepTimeout) return false;
    engine::Log::Warning("Tour: the {} screen did not come up", screen);
    Escape();
    Next(next);
    return true;
  };
  switch (step_) {
    case Step::Menu: {
      // What the run left over the menu first: the interstitial card, the level-up reward.
      engine::GameObject* card = engine_.GetScene().Find("House Interstitial");
      if (engine::UIButton* close = Pressable(card, "Card/Close"); close && now - lastAction_ > 0.5) {
        Click(*close);
        lastAction_ = now;
      } else if (engine::UIButton* ok = Pressable(Panel("_LevelUp"), "OK_Btn"); ok && !card && now - lastAction_ > 0.5) {
        Click(*ok);
        lastAction_ = now;
      } else if (engine::UIButton* toMenu = Pressable(Panel("_Menu"), "Result/Menu"); toMenu && !card) {
        // The last run's result card, then on to the menu.
        if (Held("result", !Shown("_LevelUp"), 1.2)) Take("result");
        if (Taken("result") && now - lastAction_ > 0.5) {
          Click(*toMenu);
          lastAction_ = now;
        }
      }
      bool quiet = Shown("_Menu") && !card && !engine_.GetScene().Find("House Video") &&
                   !Shown(Below(Panel("_Menu"), "Result")) &&
                   !(FrameWork::gPlayer && FrameWork::gPlayer->LevelingUp());
      for (const char* popup : kPopups) quiet = quiet && !Shown(popup);
      if (Held("menu", quiet, 1.5)) {
        Take("menu");
        Next(Step::Store);
      } else {
        giveUp("menu", Step::Store);
      }
      return;
    }
    case Step::Store:
      if (Held("store", Open("_Store", "Prepare/Store"), 1.2)) {
        Take("store");
        Next(Step::StoreLocked);
      } else {
        giveUp("store", Step::Ranking);
      }
      return;
    case Step::StoreLocked: {
      if (leaving_) {
        if (Leave("_Store")) Next(Step::Ranking);
        return;
      }
      auto* store = FrameWork::gUI ? FrameWork::gUI->GetComponent<UIStore>("_Store") : nullptr;
      FishItem* item = store ? store->GetSelectedFishItem() : nullptr;
      const bool locked = item && !item->IsBought();
      if (Held("store-locked", locked, 1.0)) {
        Take("store-locked");
        leaving_ = true;
      } else if (!locked && now - lastAction_ > 0.6) {
        // Step along the carousel to the next fish not owned yet.
        engine::UIButton* right = Pressable(Panel("_Store"), "ArrowR");
        if (right && clicks_ < PlayerSystem::kFishCount) {
          Click(*right);
          ++clicks_;
        } else {
          engine::Log::Warning("Tour: no fish left to show locked in the store");
          leaving_ = true;
        }
        lastAction_ = now;
      }
      if (!leaving_) giveUp("store-locked", Step::Ranking);
      return;
    }
    case Step::Ranking:
      if (leaving_) {
        if (Leave("_Ranking")) Next(Step::Settings);
      } else if (Held("ranking", Open("_Ranking", "Prepare/Rank") && !Shown("_Loading"), 1.5)) {
        Take("ranking");
        // A server that verifies runs serves some rows' runs: one is watched.
        if (WatchButton() && !Taken("ranking-watch")) Next(Step::Watch);
        else leaving_ = true;
      } else {
        giveUp("ranking", Step::Settings);
      }
      return;
    case Step::Watch: {
      // The row's Watch, the run a few seconds in, Leave, and the ranking back again.
      GameSystem* game = FrameWork::gGame;
      const bool watching = game && game->Runs().PlayingBack();
      if (!Taken("ranking-watch")) {
        if (Held("ranking-watch", watching && game->GetPlayTime() >= 3, 0.3)) {
          Take("ranking-watch");
        } else if (!watching && Shown("_Ranking") && now - lastAction_ > kRetry) {
          if (engine::UIButton* watch = WatchButton()) Click(*watch);
          lastAction_ = now;
        }
        giveUp("ranking-watch", Step::Settings);
        return;
      }
      if (watching && now - lastAction_ > kRetry) {
        if (engine::UIButton* leave = Pressable(Panel("_Menu"), "ReplayBadge/Leave")) Click(*leave);
        lastAction_ = now;
      }
      if (Held("ranking-back", !watching && Shown("_Ranking") && !Shown("_Loading"), 1.5)) {
        Take("ranking-back");
        Next(Step::Ranking);
        leaving_ = true;
      } else {
        giveUp("ranking-back", Step::Settings);
      }
      return;
    }
    case Step::Settings:
      if (leaving_) {
        if (Leave("_Setting")) Next(Step::Languages);
      } else if (Held("settings", Open("_Setting", "Prepare/Corner/Option"), 1.0)) {
        Take("settings");
        leaving_ = true;
      } else {
        giveUp("settings", Step::Languages);
      }
      return;
    case Step::Languages:
      // The menu in each language: switched as the settings panel does, then a moment to redraw.
      if (!FrameWork::gString) {
        Next(Step::Finish);
        return;
      }
      if (languageFrames_ == 0 && language_ == 0) original_ = static_cast<int>(FrameWork::gString->Language());
      if (language_ < static_cast<int>(std::size(kLanguages))) {
        if (languageFrames_++ == 0) FrameWork::gString->SetLanguage(kLanguages[language_].language);
        if (languageFrames_ == 30) {
          Take(kLanguages[language_].file);
          ++language_;
          languageFrames_ = 0;
        }
        return;
      }
      FrameWork::gString->SetLanguage(static_cast<gmStringSystem::eLANGUAGE>(original_));
      Next(Step::Finish);
      return;
    case Step::Finish:
      for (std::string_view s : Screens())
        if (!Taken(s)) {
          engine::Log::Error("Tour: the {} screen did not come up; no {}.png", s, s);
          failed_ = true;
        }
      pilot_.SetHold(false);
      done_ = true;
      return;
  }
}

engine::UIButton* Tour::WatchButton() const {
  engine::GameObject* ranking = Panel("_Ranking");
  for (int row = 1; row <= 10; ++row)
    if (engine::UIButton* b = Pressable(ranking, fmt::format("Row{:02}/Watch", row))) return b;
  return nullptr;
}

// True once `panel` is shown; until then the hand presses the menu's `button` now and then.
bool Tour::Open(std::string_view panel, std::string_view button) {
  if (Shown(panel)) return true;
  const double now = engine_.GetClock().RealTime();
  if (lastAction_ >= 0 && now - lastAction_ < kRetry) return false;
  if (engine::UIButton* b = Pressable(Panel("_Menu"), button)) Click(*b);
  lastAction_ = now;
  return false;
}

// True once `panel` has closed; until then the hand presses Escape now and then.
bool Tour::Leave(std::string_view panel) {
  if (!Shown(panel)) return true;
  const double now = engine_.GetClock().RealTime();
  if (lastAction_ >= 0 && now - lastAction_ < kRetry) return false;
  Escape();
  lastAction_ = now;
  return false;
}

void Tour::Click(engine::UIButton& button) {
  if (const std::optional<SDL_Point> at = ClickPoint(button)) pilot_.Input().Click(*at);
}

void Tour::Escape() { pilot_.Input().Key(SDLK_ESCAPE); }

}  // namespace reef::app
