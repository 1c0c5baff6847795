#pragma once
// AdService: the advertisement network behind the game's ad helpers: a banner and an interstitial
// per ad unit, and rewarded videos per placement. The provider is a setting ("ads.provider"):
// "house" (default: the game's own promotions drawn by the engine), "none" (no fill) or "test"
// (scripted by the tests, TestAdService). Everything runs and reports on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

enum class AdShowResult { Finished, Skipped, Failed };
const char* ToString(AdShowResult result);

// A banner strip at the bottom of the screen, full width. Visible from a successful load until
// hidden.
class AdBanner {
 public:
  virtual ~AdBanner() = default;
  // Loads an ad with the default request; a banner without fill stays empty.
  virtual void LoadAd() = 0;
  virtual bool Loaded() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
};

// A full-screen ad the player closes. Shown at most once per load.
class AdInterstitial {
 public:
  virtual ~AdInterstitial() = default;
  virtual void LoadAd() = 0;
  // Loaded and not shown yet.
  virtual bool IsLoaded() const = 0;
  // Shows it if it is loaded; otherwise nothing.
  virtual void Show() = 0;
  virtual bool Showing() const = 0;
};

class AdService {
 public:
  using ShowCallback = std::function<void(AdShowResult)>;
  static constexpr std::string_view kProviderSetting = "ads.provider";

  virtual ~AdService() = default;

  // The provider named `provider` ("house", "none", "test"); an unknown name gives "none" with
  // a warning. `host` carries whatever the provider draws (its objects are children of it).
  static std::unique_ptr<AdService> Create(std::string_view provider, GameObject& host);
  // The provider of the setting "ads.provider" (default "house").
  static std::unique_ptr<AdService> FromSettings(GameObject& host);

  virtual const char* Name() const = 0;

  // Banner and interstitial network.
  virtual void Initialize(std::string_view appId) = 0;
  virtual std::unique_ptr<AdBanner> CreateBanner(std::string_view unitId) = 0;
  virtual std::unique_ptr<AdInterstitial> CreateInterstitial(std::string_view unitId) = 0;

  // Rewarded video network.
  virtual void InitializeVideo(std::string_view gameId, bool testMode) = 0;
  virtual bool IsVideoReady(std::string_view placement) const = 0;
  // Shows a video of `placement`; `done` is called once with the outcome (Failed at once when
  // none is ready).
  virtual void ShowVideo(std::string_view placement, ShowCallback done) = 0;
};

}  // namespace engine
