#include "framework/GameSettings.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Settings.h"

namespace reef {

namespace {

using engine::SettingType;

constexpr engine::SettingDecl kGameSettings[] = {
    {"ranking.serverUrl", SettingType::Text},
    {"ranking.timeoutSeconds", SettingType::Number, 0.1, 3600},
    {"ranking.editor.userId", SettingType::Text},
    {"ranking.editor.nickName", SettingType::Text},
    {"ads.appId", SettingType::Text},
    {"ads.bannerUnitId", SettingType::Text},
    {"ads.interstitialUnitId", SettingType::Text},
    {"ads.video.androidGameId", SettingType::Text},
    {"ads.video.iosGameId", SettingType::Text},
    {"links.store", SettingType::Text},
    {"links.social", SettingType::Text},
    {"links.developer", SettingType::Text},
    {"ui.fpsLabel", SettingType::Bool},
    {"game.seed", SettingType::Number, 0, 4294967295.0},  // the launch's run seeds (0: fresh each launch)
    {"replay.trace", SettingType::Text},  // a file for a per-frame trace of every run (empty: none)
};

// The game's name where the engine shows or keeps one: the window's title, the house cards'
// title and the profile's folder. A settings file, the environment or the command line may name
// others.
constexpr std::pair<std::string_view, std::string_view> kGameIdentity[] = {
    {"window.title", "Reef Dash"},
    {"ads.house.title", "Reef Dash"},
    {"prefs.folder", "reefdash"},
};

}  // namespace

void DeclareGameSettings(engine::Settings& settings) {
  settings.Declare(kGameSettings);
  for (auto [key, value] : kGameIdentity)
    if (settings.String(key).empty()) settings.Set(key, std::string(value));
}

}  // namespace reef
