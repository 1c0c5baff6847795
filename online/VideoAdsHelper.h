#pragma once
// VideoAdsHelper: rewarded videos (one scene component, VideoAdsHelper::Instance). A video
// watched to the end revives the run on the revive panel or, from the menu's offer, grants 50
// points; the menu and the revive panel ask IsReady and call ShowRewardedAd.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/services/AdService.h"
#include "framework/EngineHandle.h"

namespace reef {

class VideoAdsHelper : public engine::Behaviour {
  ENGINE_COMPONENT(VideoAdsHelper)
 public:
  // The current engine's helper: the first to wake in its scene.
  static inline EngineHandle<VideoAdsHelper> Instance;
  static constexpr const char* rewarded_video_id = "rewardedVideo";
  static constexpr int kRewardPoints = 50;
  // Settings: the video service's game id of each platform.
  static constexpr const char* kAndroidGameIdSetting = "ads.video.androidGameId";
  static constexpr const char* kIosGameIdSetting = "ads.video.iosGameId";
  static std::string android_game_id();
  static std::string ios_game_id();

  VideoAdsHelper() = default;
  VideoAdsHelper(const VideoAdsHelper& o) : engine::Behaviour(o) {}
  ~VideoAdsHelper() override;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Initialises the video service with this platform's game id, test mode off.
  void Initialize();
  bool IsReady();
  void ShowRewardedAd();
  // The outcome of a video: revive or end the run in GameOver, 50 points on Finished elsewhere.
  void HandleShowResult(engine::AdShowResult result);

  // The ad service (from the setting "ads.provider", made on first use).
  engine::AdService& Ads();

 private:
  // GameOver: the revive panel's isRevive and its Hide. Elsewhere: the reward.
  void EndReviveOffer(bool revive);
  void GrantReward();
  std::unique_ptr<engine::AdService> ads_;
  bool initialized_ = false;
};

}  // namespace reef
