#pragma once
// GMAdsHelper: the banner at the bottom of the screen and the one interstitial of a launch (one
// scene component, GMAdsHelper::Instance). The banner is loaded at start but kept out of sight
// until the game first shows it, when loading ends (the logo and the loading bar stay clear);
// the revive panel shows the interstitial when a run ends without a revive. The game's own
// promotions (the "house" provider) speak the player's language, and the one about the ranking
// offers to open it.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/services/AdService.h"
#include "framework/EngineHandle.h"

namespace reef {

class GMAdsHelper : public engine::Behaviour {
  ENGINE_COMPONENT(GMAdsHelper)
 public:
  // The current engine's helper: the first to wake in its scene.
  static inline EngineHandle<GMAdsHelper> Instance;
  // Settings: the ad network's application id and the two ad unit ids.
  static constexpr const char* kAppIdSetting = "ads.appId";
  static constexpr const char* kBannerUnitSetting = "ads.bannerUnitId";
  static constexpr const char* kInterstitialUnitSetting = "ads.interstitialUnitId";

  GMAdsHelper() = default;
  GMAdsHelper(const GMAdsHelper& o) : engine::Behaviour(o) {}
  ~GMAdsHelper() override;

  void Awake() override;
  // Initialises the ad service, then requests the banner and the interstitial.
  void Start() override;
  // Lays the world out above the banner strip while one is shown: every camera's viewport ends
  // at the strip's top edge (the whole output again without a banner).
  void LateUpdate() override;
  // The share of the output's height the banner takes now (0 without one).
  float BannerShare() const;
  // Destroys the banner and the interstitial.
  void OnDestroy() override;

  // Loads the banner; it stays hidden until ShowBanner (also when that came first).
  void RequestBanner();
  void RequestInterstitial();
  void ShowBanner();
  void HideBanner();
  // Shows the interstitial when it has loaded; no new one is requested after it.
  void ShowInterstitial();

  std::unique_ptr<engine::AdBanner> bannerView;
  std::unique_ptr<engine::AdInterstitial> interstitial;

  // The ad service (from the setting "ads.provider", made on first use).
  engine::AdService& Ads();

  // String ids of the promotion lines; the second speaks of the ranking.
  static constexpr int kPromotionMids[] = {140, 141, 142};
  static constexpr int kCloseMid = 10, kRankingMid = 4, kSkipMid = 24, kVideoHintMid = 143;
  // Hands the house provider its lines in the current language (nothing for other providers).
  void RefreshPromotions();
  // The same for any ad service: the house provider's lines and card words from the string files.
  static void GiveHouseTexts(engine::AdService& ads);

 private:
  std::unique_ptr<engine::AdService> ads_;
  bool bannerWanted_ = false;  // ShowBanner called and not hidden since
  engine::EventToken languageToken_ = 0;
};

}  // namespace reef
