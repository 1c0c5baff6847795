/*
 * Keeps one banner and one interstitial, both made from an ad service this component owns. Start
 * initialises that service before creating and loading the two ads; the show and hide methods
 * afterwards only change what is on screen. LateUpdate measures the visible strip and shortens the
 * camera viewports by its share of the screen. Promotion texts are resolved to plain strings when
 * handed over, so they are given again at a language change and before an ad is shown.
 */
#include "online/GMAdsHelper.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "data/gmStringSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRegistry.h"
#include "engine/services/HouseAdService.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/core/Engine.h"
#include "framework/FrameWork.h"

namespace reef {

GMAdsHelper::~GMAdsHelper() {
  if (Instance.Get() == this) Instance = nullptr;  // a prototype has no scene to ask
}

void GMAdsHelper::Awake() {
  // A second helper waking in the same engine leaves the first one registered, and OnDestroy
  // clears the handle only for the helper that holds it.
  if (!Instance.Get(GetEngine())) Instance.Set(GetEngine(), this);
}

engine::AdService& GMAdsHelper::Ads() {
  if (!ads_) ads_ = engine::AdService::FromSettings(GetGameObject());
  return *ads_;
}

void GMAdsHelper::Start() {
  Ads().Initialize(engine::Settings::Get().String(kAppIdSetting));
  languageToken_ = gmStringSystem::OnLanguageChanged.Subscribe([this] { RefreshPromotions(); });
  RefreshPromotions();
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

void GMAdsHelper::RefreshPromotions() { GiveHouseTexts(Ads()); }

void GMAdsHelper::GiveHouseTexts(engine::AdService& ads) {
  auto* house = dynamic_cast<engine::HouseAdService*>(&ads);
  if (!house) return;
  // Every text from the string files (a missing one is left empty).
  auto text = [](int mid) { return FrameWork::gString ? FrameWork::gString->TextOr(mid, "") : std::string(); };
  std::vector<engine::HouseAdService::Promotion> lines;
  for (int mid : kPromotionMids) lines.push_back({text(mid), {}, {}});
  // The order of kPromotionMids matters: index 1 (id 141) gets the caption and the action, so
  // reordering the ids would put the ranking button on another text.
  lines[1].actionCaption = gmStringSystem::ToUpperAscii(text(kRankingMid));
  // The panels are looked up when the action runs, not captured, so it does nothing if there are
  // none by then.
  lines[1].action = [] {
    if (FrameWork::gPanels) FrameWork::gPanels->ShowPanel("_Ranking");
  };
  house->SetPromotions(std::move(lines), {gmStringSystem::ToUpperAscii(text(kCloseMid)),
                                          gmStringSystem::ToUpperAscii(text(kSkipMid)), text(kVideoHintMid)});
}

float GMAdsHelper::BannerShare() const {
  auto* house = dynamic_cast<engine::HouseAdService*>(ads_.get());
  // Reads ads_ directly because Ads() would create the service; a null ads_ gives a null house
  // here and a share of 0.
  engine::UIWidget* strip = house && bannerView && bannerView->Visible() ? house->BannerStrip() : nullptr;
  if (!strip || !strip->GetGameObject().ActiveInHierarchy()) return 0;
  const engine::UIRoot* root = strip->GetGameObject().GetComponentInParent<engine::UIRoot>();
  if (!root || root->ScreenSize().y <= 0) return 0;
  // A strip 100 units high at scale 1.5 on a screen 1080 high gives 150 / 1080, about 0.139, so
  // the cameras get a height of about 0.861. The upper limit leaves the world at least half of the
  // screen.
  return std::clamp(strip->WorldRect().height * root->Scale() / root->ScreenSize().y, 0.0f, 0.5f);
}

void GMAdsHelper::LateUpdate() {
  // Every frame and every camera (a few): one made or turned on later takes it too.
  const float height = 1.0f - BannerShare();
  for (engine::Camera* camera : GetEngine().Rendering().Cameras()) {
    engine::Rect v = camera->Viewport();
    // Only a non-zero y marks a camera's own layout; one at y 0 has its height overwritten
    // whenever it differs.
    if (v.y != 0 || v.height == height) continue;  // a camera of its own layout keeps it
    v.height = height;
    camera->SetViewport(v);
  }
}

void GMAdsHelper::ShowBanner() {
  RefreshPromotions();  // the strings have loaded by now
  bannerWanted_ = true;
  if (bannerView) bannerView->Show();
}

void GMAdsHelper::HideBanner() {
  bannerWanted_ = false;
  if (bannerView) bannerView->Hide();
}

void GMAdsHelper::ShowInterstitial() {
  if (!interstitial || !interstitial->IsLoaded()) return;
  RefreshPromotions();
  interstitial->Show();
}

void GMAdsHelper::OnDestroy() {
  // The subscribed lambda captures this, so it has to go before the component does. The ads are
  // then released ahead of the service that created them.
  gmStringSystem::OnLanguageChanged.Unsubscribe(languageToken_);
  languageToken_ = 0;
  bannerView.reset();
  interstitial.reset();
  ads_.reset();
  if (Instance.Get(GetEngine()) == this) Instance.Set(GetEngine(), nullptr);
}

ENGINE_REGISTER_COMPONENT(GMAdsHelper, t) {}

}  // namespace reef
