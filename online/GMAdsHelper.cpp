#include "online/GMAdsHelper.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Settings.h"

namespace reef {

GMAdsHelper::~GMAdsHelper() {
  if (Instance.Get() == this) Instance = nullptr;  // a prototype has no scene to ask
}

void GMAdsHelper::Awake() {
  if (!Instance.Get(GetEngine())) Instance.Set(GetEngine(), this);
}

engine::AdService& GMAdsHelper::Ads() {
  if (!ads_) ads_ = engine::AdService::FromSettings(GetGameObject());
  return *ads_;
}

void GMAdsHelper::Start() {
  Ads().Initialize(engine::Settings::Get().String(kAppIdSetting));
  RequestBanner();
  RequestInterstitial();
}

void GMAdsHelper::RequestBanner() {
  bannerView = Ads().CreateBanner(engine::Settings::Get().String(kBannerUnitSetting));
  if (!bannerView) return;
  bannerView->LoadAd();
  if (!bannerWanted_) bannerView->Hide();
}

void GMAdsHelper::RequestInterstitial() {
  interstitial = Ads().CreateInterstitial(engine::Settings::Get().String(kInterstitialUnitSetting));
  if (interstitial) interstitial->LoadAd();
}

void GMAdsHelper::ShowBanner() {
  bannerWanted_ = true;
  if (bannerView) bannerView->Show();
}

void GMAdsHelper::HideBanner() {
  bannerWanted_ = false;
  if (bannerView) bannerView->Hide();
}

void GMAdsHelper::ShowInterstitial() {
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

void GMAdsHelper::OnDestroy() {
  bannerView.reset();
  interstitial.reset();
  ads_.reset();
  if (Instance.Get(GetEngine()) == this) Instance.Set(GetEngine(), nullptr);
}

ENGINE_REGISTER_COMPONENT(GMAdsHelper, t) {}

}  // namespace reef
