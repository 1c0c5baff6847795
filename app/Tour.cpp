#include "app/Tour.h"

#include "data/gmStringSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "ui/UISystem.h"

namespace reef::app {
namespace {

// The screens a run of the game shows by itself, in the order they come up.
const char* const kScreens[] = {"logo", "loading", "menu", "run", "nearmiss", "revive", "levelup",
                                "store", "ranking", "settings"};
constexpr int kTourRuns = 4;  // enough for each panel to come up at least once
struct LanguageShot {
  const char* file;
  gmStringSystem::eLANGUAGE language;
};
constexpr LanguageShot kLanguages[] = {{"menu-ko", gmStringSystem::eLANGUAGE::Korean},
                                       {"menu-ja", gmStringSystem::eLANGUAGE::Japanese},
                                       {"menu-zh", gmStringSystem::eLANGUAGE::Chinese1}};

bool Shown(std::string_view panel) {
  engine::GameObject* o = FrameWork::gUI ? FrameWork::gUI->Find(panel) : nullptr;
  return o && o->ActiveInHierarchy();
}

}  // namespace

Tour::Tour(engine::Engine& engine, std::filesystem::path dir, std::function<bool(const std::filesystem::path&)> shoot)
    : engine_(engine), dir_(std::move(dir)), shoot_(std::move(shoot)), pilot_(engine, {kTourRuns, 11}) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    engine::Log::Error("Tour: cannot make the folder {}: {}", dir_.string(), ec.message());
    failed_ = done_ = true;
  }
}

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
  if (frames_ == 20) Take("logo");
  if (Held("loading", state == eGameState::Loading, 0.4)) Take("loading");
  const bool menu = state == eGameState::Prepare && !Shown("_LevelUp") && !Shown("_Store") && !Shown("_Ranking") &&
                    !Shown("_Setting") && !Shown("_Revive");
  if (Held("menu", menu, 1.5)) Take("menu");
  if (state == eGameState::Playing && game->GetPlayTime() >= 6) Take("run");
  if (engine::GameObject* m = FrameWork::gUI ? FrameWork::gUI->Find("_Menu") : nullptr)
    for (const char* label : {"Good", "Excellent", "Great"})
      if (engine::Transform* t = m->GetTransform().Find(label); t && t->GetGameObject().ActiveInHierarchy())
        if (Held("nearmiss", true, 0.15)) Take("nearmiss");
  if (Held("revive", Shown("_Revive"), 0.7)) Take("revive");
  if (Held("levelup", Shown("_LevelUp"), 1.2)) Take("levelup");
  if (Held("store", Shown("_Store"), 0.8)) Take("store");
  if (Held("ranking", Shown("_Ranking"), 1.5)) Take("ranking");
  if (Held("settings", Shown("_Setting"), 0.8)) Take("settings");

  bool all = true;
  for (const char* s : kScreens) all = all && taken_.count(s);
  if (language_ < 0 && (all || pilot_.Done()) && menu && FrameWork::gString) {
    language_ = 0;
    pilot_.SetHold(true);
    original_ = static_cast<int>(FrameWork::gString->Language());
  }
  if (language_ < 0) return;
  // The menu in each language: switched as the settings panel does, then a moment to redraw.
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
  for (const char* s : kScreens)
    if (!taken_.count(s)) engine::Log::Warning("Tour: the {} screen did not come up; no {}.png", s, s);
  done_ = true;
}

}  // namespace reef::app
