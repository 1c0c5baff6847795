/*
 * Plays rewarded videos through an ad service of its own and turns the outcome into a revive
 * decision or points. Start initialises the video service, and IsReady answers false until that
 * has happened. ShowRewardedAd hands over a callback to HandleShowResult, which looks at the game
 * state when the result arrives, not when the video was started.
 */
#include "online/VideoAdsHelper.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "framework/FrameWork.h"
#include "online/GMAdsHelper.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"

namespace reef {

std::string VideoAdsHelper::android_game_id() { return engine::Settings::Get().String(kAndroidGameIdSetting); }
std::string VideoAdsHelper::ios_game_id() { return engine::Settings::Get().String(kIosGameIdSetting); }

VideoAdsHelper::~VideoAdsHelper() {
  if (Instance.Get() == this) Instance = nullptr;  // a prototype has no scene to ask
}

void VideoAdsHelper::Awake() {
  if (!Instance.Get(GetEngine())) Instance.Set(GetEngine(), this);
}

void VideoAdsHelper::Start() { Initialize(); }

void VideoAdsHelper::OnDestroy() {
  ads_.reset();
  if (Instance.Get(GetEngine()) == this) Instance.Set(GetEngine(), nullptr);
}

engine::AdService& VideoAdsHelper::Ads() {
  if (!ads_) ads_ = engine::AdService::FromSettings(GetGameObject());
  return *ads_;
}

void VideoAdsHelper::Initialize() {
  // The desktop build takes the Android game id (the video network knows no desktop platform).
  Ads().InitializeVideo(android_game_id(), false);
  initialized_ = true;
}

// The flag is tested first, so asking before Initialize does not create the ad service.
bool VideoAdsHelper::IsReady() { return initialized_ && Ads().IsVideoReady(rewarded_video_id); }

void VideoAdsHelper::ShowRewardedAd() {
  GMAdsHelper::GiveHouseTexts(Ads());  // the card's words in the language of the moment
  // The callback holds a bare this pointer, so it may only run while this component is alive.
  Ads().ShowVideo(rewarded_video_id, [this](engine::AdShowResult result) { HandleShowResult(result); });
}

void VideoAdsHelper::HandleShowResult(engine::AdShowResult result) {
  switch (result) {
    case engine::AdShowResult::Finished: engine::Log::Info("The ad was successfully shown."); break;
    case engine::AdShowResult::Skipped: engine::Log::Info("The ad was skipped before reaching the end."); break;
    case engine::AdShowResult::Failed: engine::Log::Error("The ad failed to be shown."); break;
  }
  const bool gameOver = FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::GameOver;
  // In GameOver each outcome closes the revive offer, with false for a skipped or failed video, so
  // the panel is not left waiting. Elsewhere those two outcomes change nothing. Without a game
  // system the result counts as not GameOver.
  if (gameOver) {
    EndReviveOffer(result == engine::AdShowResult::Finished);
  } else if (result == engine::AdShowResult::Finished) {
    GrantReward();
  }
}

void VideoAdsHelper::EndReviveOffer(bool revive) {
  if (FrameWork::gPanels) FrameWork::gPanels->CloseRevive(revive);
}

void VideoAdsHelper::GrantReward() {
  // Adds to the current points, so 120 becomes 170; without a player the reward is dropped.
  if (PlayerSystem* player = FrameWork::gPlayer) player->SetPoint(player->Point() + kRewardPoints);
}

ENGINE_REGISTER_COMPONENT(VideoAdsHelper, t) {}

}  // namespace reef
