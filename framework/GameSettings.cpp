#include "framework/GameSettings.h"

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

}  // namespace

void DeclareGameSettings(engine::Settings& settings) { settings.Declare(kGameSettings); }

}  // namespace reef
