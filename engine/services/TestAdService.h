#pragma once
// TestAdService: the ad provider "test". Tests script what it has (banner and interstitial fill,
// a ready video) and how a video ends (Finished, Skipped or Failed), at once or when they say,
// and read back what the game asked of it.
#include <optional>

#include "engine/services/AdService.h"

namespace engine {

class TestAdService : public AdService {
 public:
  const char* Name() const override { return "test"; }

  // The script.
  void SetFill(bool fill) { fill_ = fill; }
  void SetVideoReady(bool ready) { videoReady_ = ready; }
  // Result given by the next ShowVideo at once; nothing: the video stays open until Complete.
  void SetNextResult(std::optional<AdShowResult> result) { nextResult_ = result; }
  // Ends the open video with `result`; false when none is open.
  bool Complete(AdShowResult result);

  // What happened.
  bool VideoOpen() const { return static_cast<bool>(pending_); }
  int VideoShows() const { return videoShows_; }
  int InterstitialShows() const { return interstitialShows_; }
  int BannersCreated() const { return bannersCreated_; }
  bool BannerVisible() const { return bannerVisible_; }
  const std::string& AppId() const { return appId_; }
  const std::string& GameId() const { return gameId_; }

  void Initialize(std::string_view appId) override { appId_ = appId; }
  std::unique_ptr<AdBanner> CreateBanner(std::string_view unitId) override;
  std::unique_ptr<AdInterstitial> CreateInterstitial(std::string_view unitId) override;
  void InitializeVideo(std::string_view gameId, bool testMode) override;
  bool IsVideoReady(std::string_view placement) const override;
  void ShowVideo(std::string_view placement, ShowCallback done) override;

 private:
  friend class TestBanner;
  friend class TestInterstitial;
  bool fill_ = true;
  bool videoReady_ = true;
  bool videoInitialized_ = false;
  std::optional<AdShowResult> nextResult_;
  ShowCallback pending_;
  int videoShows_ = 0;
  int interstitialShows_ = 0;
  int bannersCreated_ = 0;
  bool bannerVisible_ = false;
  std::string appId_, gameId_;
};

}  // namespace engine
