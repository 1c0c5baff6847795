#pragma once
// HouseAdService: the ad provider "house": the game's own promotions, drawn with the widget
// toolkit on an interface root of their own above the game's. A banner strip along the bottom
// edge (never over the middle of the screen), an interstitial card with a close button, and a
// rewarded "video" that counts down a few seconds of real time (setting "ads.house.videoSeconds",
// 5) with a skip button that reports Skipped. Everything it draws is a child of its host object.
// What it says comes from the game (SetPromotions) and the cards' title from the settings
// ("ads.house.title", else "window.title").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/AdService.h"

namespace engine {

class GameObject;
class UIButton;
class UILabel;
class UIWidget;

class HouseAdService : public AdService {
 public:
  static constexpr float kBannerHeight = 64;  // interface units

  // One promotion: its line, and optionally a button on the card that acts on it (the card closes
  // first). The banner and the cards take the promotions in turn.
  struct Promotion {
    std::string text;
    std::string actionCaption;  // empty: no button
    std::function<void()> action;
  };
  // The words of the cards.
  struct Captions {
    std::string close = "Close";
    std::string skip = "Skip";
    std::string videoHint = "Watch to the end for your reward";
  };
  // The game's promotions and the cards' words in its player's language (and again whenever
  // that changes); the banner on screen takes its new line at once. Until then the banner is
  // empty.
  void SetPromotions(std::vector<Promotion> promotions, Captions captions);

  explicit HouseAdService(GameObject& host);
  ~HouseAdService() override;
  HouseAdService(const HouseAdService&) = delete;
  HouseAdService& operator=(const HouseAdService&) = delete;

  const char* Name() const override { return "house"; }
  void Initialize(std::string_view appId) override;
  std::unique_ptr<AdBanner> CreateBanner(std::string_view unitId) override;
  std::unique_ptr<AdInterstitial> CreateInterstitial(std::string_view unitId) override;
  void InitializeVideo(std::string_view gameId, bool testMode) override;
  bool IsVideoReady(std::string_view placement) const override;
  void ShowVideo(std::string_view placement, ShowCallback done) override;

  // What is on screen (tests, the autopilot): nullptr when not shown.
  UIWidget* BannerStrip() const;
  UIButton* InterstitialCloseButton() const;
  UIButton* InterstitialActionButton() const;
  UIButton* VideoSkipButton() const;
  UILabel* VideoCountdownLabel() const;
  float VideoSeconds() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
