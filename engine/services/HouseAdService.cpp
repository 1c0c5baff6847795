/*
 * Draws the game's own promotions as a bottom banner, a closable card and a timed video card, all
 * built from UI widgets under one lazily made root object. The service and the banners and
 * interstitials it hands out share one Shared state, which points at the widgets but does not own
 * them. A driver component on the root ticks the video, routes keys to an open card and clears
 * those pointers when the root is destroyed. A video runs from ShowVideo to EndVideo, which is
 * reached by time-out, the Skip button or Escape and reports the result.
 */
#include "engine/services/HouseAdService.h"

#include <SDL2/SDL_events.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UISprite.h"

namespace engine {

// Above every panel of the game.
constexpr int kBannerDepth = 5000;
// Cards lie above the banner, and the video overlay adds 10 to this, so it covers an interstitial
// that is still open.
constexpr int kCardDepth = 5100;

// Held by shared pointer from the service and from each banner and interstitial, so those may
// outlive the service. The driver and the button callbacks hold it weakly. The raw pointers belong
// to the scene tree and must be tested before use, since the root can go at any time.
struct HouseAdService::Shared : std::enable_shared_from_this<HouseAdService::Shared> {
  GameObject* host = nullptr;
  GameObject* root = nullptr;  // nulled when the root object goes (with everything below it)
  GameObject* banner = nullptr;
  UIWidget* bannerStrip = nullptr;
  UILabel* bannerText = nullptr;
  GameObject* interstitial = nullptr;
  UIButton* interstitialClose = nullptr;
  UIButton* interstitialAction = nullptr;
  UILabel* interstitialText = nullptr;
  std::function<void()> shownAction;  // the action of the promotion on the card
  std::vector<HouseAdService::Promotion> promotions;  // none until the game gives its own
  HouseAdService::Captions captions;
  UILabel* videoText = nullptr;
  // The promotion number the strip shows, remembered so that SetPromotions can rewrite the text in
  // place.
  int bannerPromotion = 0;
  GameObject* video = nullptr;
  UIButton* videoSkip = nullptr;
  UILabel* videoCountdown = nullptr;
  float videoLeft = 0;
  // Non-empty exactly while a video is running: readiness, the count-down, Escape and the Skip
  // button all test it.
  ShowCallback videoDone;
  bool videoInitialized = false;
  // Running count shared by banners and interstitials, so each new strip or card showing takes the
  // next promotion in turn.
  int promotion = 0;

  GameObject* Root();
  void EndVideo(AdShowResult result);
  // Wraps the running number round the list: with 3 promotions, number 4 gives index 1. An empty
  // list gives a blank promotion instead of a division by zero. The reference points into the
  // list, so it must not be kept across SetPromotions.
  const HouseAdService::Promotion& PromotionAt(int i) const {
    static const HouseAdService::Promotion kNone;
    return promotions.empty() ? kNone : promotions[static_cast<size_t>(i) % promotions.size()];
  }
  void TickVideo();
};

namespace {

// The cards' title: the setting "ads.house.title", else the window's title.
std::string CardTitle() {
  const Settings& settings = Settings::Get();
  return settings.String("ads.house.title", settings.String("window.title"));
}

// Lives on the house root: tells the service when its objects are gone, runs the video's
// count-down on real time, and gives the keyboard to a card while one is up (the card's dim
// backdrop already takes every press): Escape skips the video or closes the interstitial,
// Enter and Space close the interstitial too, and no key reaches the game's panels below.
class HouseAdDriver : public Behaviour {
  ENGINE_COMPONENT(HouseAdDriver)
 public:
  HouseAdDriver() = default;
  // Copies the link to the shared state but not the key subscription; the copy connects its own in
  // OnEnable.
  HouseAdDriver(const HouseAdDriver& o) : Behaviour(o), shared(o.shared) {}
  std::weak_ptr<HouseAdService::Shared> shared;
  void OnEnable() override {
    keys_ = GetEngine().Events().WidgetStage().Connect([this](PlatformEvent& e) { OnKey(e); });
  }
  void OnDisable() override { keys_.Reset(); }
  // The root takes every widget below it along, so all pointers to them are nulled together.
  // Root() can then build a fresh root, and the cards are rebuilt on their next showing.
  ~HouseAdDriver() override {
    if (auto s = shared.lock()) {
      s->root = s->banner = s->interstitial = s->video = nullptr;
      s->bannerStrip = nullptr;
      s->bannerText = s->videoCountdown = nullptr;
      s->interstitialClose = s->interstitialAction = s->videoSkip = nullptr;
      s->interstitialText = nullptr;
    }
  }
  void Update() override {
    if (auto s = shared.lock()) s->TickVideo();
  }

 private:
  void OnKey(PlatformEvent& e) {
    if (e.sdl.type != SDL_KEYDOWN) return;
    auto s = shared.lock();
    if (!s) return;
    // Both the callback and a card active in the hierarchy are needed, so keys are not swallowed
    // for a video whose card is hidden.
    const bool video = s->videoDone && s->video && s->video->ActiveInHierarchy();
    const bool card = s->interstitial && s->interstitial->ActiveInHierarchy();
    if (!video && !card) return;
    // Marked before the repeat test, so the repeats of a held key are swallowed too but do not
    // act: the key press that opened a card cannot close it by being held down.
    e.handled = true;
    if (e.sdl.key.repeat) return;
    const SDL_Keycode key = e.sdl.key.keysym.sym;
    // The video is tested first because its card lies on top; an interstitial below it stays open
    // until the video has ended.
    if (video) {
      if (key == SDLK_ESCAPE) s->EndVideo(AdShowResult::Skipped);
    } else if (key == SDLK_ESCAPE || key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) {
      s->interstitial->SetActive(false);
    }
  }
  Subscription keys_;
};

template <typename W>
W* AddWidget(const char* name, Transform& parent, Vector2 pos, Vector2 size, int depth) {
  GameObject* o = GameObject::Create(name, &parent);
  o->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
  W* w = o->AddComponent<W>();
  w->SetSize(size);
  w->SetDepth(depth);
  return w;
}

UISprite* Sprite(const char* name, Transform& parent, const char* sprite, Vector2 pos, Vector2 size, int depth,
                 Color color) {
  UISprite* s = AddWidget<UISprite>(name, parent, pos, size, depth);
  s->SetSpriteName(sprite);
  s->SetType(UISpriteType::Sliced);
  s->SetColor(color);
  return s;
}

UILabel* Label(const char* name, Transform& parent, std::string_view text, Vector2 pos, Vector2 size, int depth,
               int fontSize, Color color = Color::White()) {
  UILabel* l = AddWidget<UILabel>(name, parent, pos, size, depth);
  l->SetFontSize(fontSize);
  l->SetAlignment(UITextAlign::Center);
  l->SetOverflow(UILabelOverflow::ShrinkContent);
  l->SetColor(color);
  l->SetText(text);
  return l;
}

// A panel over the whole screen that dims the game and takes every press, so nothing below
// reacts while the card is open.
GameObject* Overlay(const char* name, Transform& parent, int depth) {
  GameObject* o = GameObject::Create(name, &parent);
  o->AddComponent<UIPanel>()->SetDepth(depth);
  UISprite* dim = Sprite("Dim", o->GetTransform(), "white", {0, 0}, {0, 0}, 0, Color(0.0f, 0.05f, 0.1f, 0.72f));
  // Sprite() makes sliced sprites; the backdrop is a plain stretched fill.
  dim->SetType(UISpriteType::Simple);
  dim->SetAnchorTarget(UIAnchor::Screen);
  // Anchors from corner to corner cover the screen whatever its shape, which is why the sprite was
  // created with zero size.
  dim->SetAnchorMin({0, 0});
  dim->SetAnchorMax({1, 1});
  // The button has no click handler: it is there only to take the presses that miss the card.
  UIButton* blocker = dim->GetGameObject().AddComponent<UIButton>();
  blocker->SetHoverColor(Color::White());
  blocker->SetPressedColor(Color::White());
  return o;
}

UIButton* Button(const char* name, Transform& parent, std::string_view text, Vector2 pos, Vector2 size, int depth) {
  UISprite* s = Sprite(name, parent, "button", pos, size, depth, Color(0.98f, 0.74f, 0.2f));
  UIButton* b = s->GetGameObject().AddComponent<UIButton>();
  // One depth above its sprite so that the text is drawn over it, and inset by 16 by 12 in total:
  // a 220 by 70 button gets a 204 by 58 label.
  Label("Label", s->GetTransform(), text, {0, 0}, {size.x - 16, size.y - 12}, depth + 1, 26, Color(0.1f, 0.12f, 0.2f));
  return b;
}

}  // namespace

// Returns the house root, making it on first use or again after it was destroyed. Null when there
// is no live host to hang it on, so callers must check.
GameObject* HouseAdService::Shared::Root() {
  if (root) return root;
  if (!host || host->IsDestroyed()) return nullptr;
  root = GameObject::Create("House Ads", &host->GetTransform());
  const Settings& s = Settings::Get();
  UIRoot* ui = root->AddComponent<UIRoot>();
  ui->SetReferenceWidth(s.Value<int>("input.referenceWidth", 1280));
  ui->SetReferenceHeight(s.Value<int>("input.referenceHeight", 720));
  // The weak pointer exists only because Shared is created by make_shared; on a plain object it
  // would be empty and the driver would do nothing.
  root->AddComponent<HouseAdDriver>()->shared = weak_from_this();
  return root;
}

void HouseAdService::Shared::EndVideo(AdShowResult result) {
  if (video) video->SetActive(false);
  // The callback is moved out and the member emptied before the call, so the callback may start
  // another video at once: IsVideoReady already sees none running. The explicit nullptr is needed
  // because a moved-from std::function has an unspecified state.
  ShowCallback done = std::move(videoDone);
  videoDone = nullptr;
  if (done) done(result);
}

void HouseAdService::Shared::TickVideo() {
  if (!videoDone || !video) return;
  // Real time, so the count-down does not depend on the game's own clock.
  videoLeft -= Time::RealDelta();
  if (videoLeft <= 0) {
    EndVideo(AdShowResult::Finished);
    return;
  }
  // Rounded up so that the number never shows 0 while the video runs: 4.2 seconds left shows 5,
  // and 0.3 shows 1.
  if (videoCountdown) videoCountdown->SetText(std::to_string(static_cast<int>(std::ceil(videoLeft))));
}

namespace {

// A handle on the single strip kept in Shared. The wish to be visible is kept in the handle, so
// Show and Hide also count before a load.
class HouseBanner : public AdBanner {
 public:
  explicit HouseBanner(std::shared_ptr<HouseAdService::Shared> s) : s_(std::move(s)) {}
  ~HouseBanner() override {
    if (s_->banner) Destroy(s_->banner);
    // Cleared here because the driver clears these pointers only when the whole root goes, while
    // here just the strip does.
    s_->banner = nullptr;
    s_->bannerStrip = nullptr;
    s_->bannerText = nullptr;
  }
  void LoadAd() override {
    // A strip that is already up stays as it is, and the repeated load uses up no promotion.
    if (s_->banner) return;
    GameObject* root = s_->Root();
    if (!root) return;
    GameObject* o = GameObject::Create("House Banner", &root->GetTransform());
    o->AddComponent<UIPanel>()->SetDepth(kBannerDepth);
    // Full width along the bottom edge, its own height only.
    UISprite* strip = Sprite("Strip", o->GetTransform(), "white", {0, 0}, {0, HouseAdService::kBannerHeight}, 0,
                             Color(0.05f, 0.2f, 0.36f, 1.0f));  // opaque: the world stops above it
    strip->SetType(UISpriteType::Simple);
    strip->SetAnchorTarget(UIAnchor::Screen);
    // Anchored along the bottom edge with the pivot at its lower side, the strip takes its width
    // from the screen and grows upward by kBannerHeight. Its label is therefore centred at half
    // that height.
    strip->SetPivot({0.5f, 0});
    strip->SetAnchorMin({0, 0});
    strip->SetAnchorMax({1, 0});
    // Post-increment: the strip keeps the current number and the next banner or card gets the
    // following one.
    s_->bannerPromotion = s_->promotion++;
    s_->bannerText = Label("Text", strip->GetTransform(), s_->PromotionAt(s_->bannerPromotion).text,
                           {0, HouseAdService::kBannerHeight * 0.5f}, {1100, HouseAdService::kBannerHeight - 16}, 1, 28);
    s_->banner = o;
    s_->bannerStrip = strip;
    // A Hide() made before the load still holds: the strip is built but starts hidden.
    o->SetActive(visible_);
  }
  bool Loaded() const override { return s_->banner != nullptr; }
  void Show() override {
    visible_ = true;
    if (s_->banner) s_->banner->SetActive(true);
  }
  void Hide() override {
    visible_ = false;
    if (s_->banner) s_->banner->SetActive(false);
  }
  bool Visible() const override { return s_->banner && visible_; }

 private:
  std::shared_ptr<HouseAdService::Shared> s_;
  bool visible_ = true;
};

// Each load allows one showing. The card lives in Shared and is hidden rather than destroyed when
// closed, so later showings reuse it with fresh texts.
class HouseInterstitial : public AdInterstitial {
 public:
  explicit HouseInterstitial(std::shared_ptr<HouseAdService::Shared> s) : s_(std::move(s)) {}
  ~HouseInterstitial() override {
    if (s_->interstitial) Destroy(s_->interstitial);
    s_->interstitial = nullptr;
    s_->interstitialClose = nullptr;
  }
  // There is nothing to fetch, so a load succeeds whenever a root object exists or can be made.
  void LoadAd() override { loaded_ = s_->Root() != nullptr; }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) return;
    GameObject* root = s_->Root();
    if (!root) return;
    // Spent only once a root is at hand, so a Show() that finds no host leaves the load in place.
    loaded_ = false;
    if (!s_->interstitial) {
      GameObject* o = Overlay("House Interstitial", root->GetTransform(), kCardDepth);
      UISprite* card = Sprite("Card", o->GetTransform(), "panel", {0, 0}, {720, 420}, 1, Color(0.93f, 0.97f, 1.0f));
      card->SetAnchorTarget(UIAnchor::Screen);
      card->SetAnchorMin({0.5f, 0.5f});
      card->SetAnchorMax({0.5f, 0.5f});
      Label("Title", card->GetTransform(), CardTitle(), {0, 130}, {640, 70}, 2, 56, Color(0.05f, 0.25f, 0.45f));
      s_->interstitialText = Label("Text", card->GetTransform(), "", {0, 20}, {640, 90}, 2, 30, Color(0.1f, 0.15f, 0.25f));
      s_->interstitialClose = Button("Close", card->GetTransform(), s_->captions.close, {0, -135}, {220, 70}, 3);
      s_->interstitialAction = Button("Action", card->GetTransform(), "", {130, -135}, {240, 70}, 3);
      // The callbacks hold the state weakly, so the buttons do not keep it alive; a click that
      // comes after it has gone does nothing.
      std::weak_ptr<HouseAdService::Shared> weak = s_;
      s_->interstitialClose->onClick.Subscribe([weak] {
        if (auto s = weak.lock(); s && s->interstitial) s->interstitial->SetActive(false);
      });
      s_->interstitialAction->onClick.Subscribe([weak] {
        auto s = weak.lock();
        if (!s || !s->interstitial) return;
        // The card is hidden before the action runs, so the action already finds Showing() false.
        s->interstitial->SetActive(false);
        if (auto act = s->shownAction) act();  // a copy: the action may set new promotions
      });
      s_->interstitial = o;
    }
    // Each showing takes the next promotion; one with an action gets its button beside Close.
    const HouseAdService::Promotion& shown = s_->PromotionAt(s_->promotion++);
    // Copied out of the promotion because the list may be replaced while the card is up; the
    // button then still runs what its caption promised.
    s_->shownAction = shown.action;
    s_->interstitialText->SetText(shown.text);
    // The button needs both an action and a caption; with either missing the card has just Close.
    const bool action = shown.action && !shown.actionCaption.empty();
    if (UILabel* caption = s_->interstitialAction->GetGameObject().GetComponentInChildren<UILabel>(true))
      caption->SetText(shown.actionCaption);
    s_->interstitialAction->GetGameObject().SetActive(action);
    // With two buttons, Close spans x from -240 to -20 and Action from 10 to 250, leaving a gap of
    // 30. Alone, Close returns to the middle, which matters because the card is reused.
    s_->interstitialClose->GetGameObject().GetTransform().SetLocalPosition({action ? -130.0f : 0.0f, -135, 0});
    if (UILabel* caption = s_->interstitialClose->GetGameObject().GetComponentInChildren<UILabel>(true))
      caption->SetText(s_->captions.close);
    s_->interstitial->SetActive(true);
  }
  bool Showing() const override { return s_->interstitial && s_->interstitial->ActiveSelf(); }

 private:
  std::shared_ptr<HouseAdService::Shared> s_;
  bool loaded_ = false;
};

}  // namespace

// Only remembers the host; no object is created until an Initialize call or a load asks for the
// root.
HouseAdService::HouseAdService(GameObject& host) : shared_(std::make_shared<Shared>()) {
  shared_->host = &host;
}

void HouseAdService::SetPromotions(std::vector<Promotion> promotions, Captions captions) {
  shared_->promotions = std::move(promotions);
  shared_->captions = std::move(captions);
  // A strip on screen changes at once, keeping its number and wrapping it round the new list:
  // number 4 in a list of 3 shows index 1. The interstitial takes the new promotions and captions
  // at its next showing.
  if (shared_->bannerText) shared_->bannerText->SetText(shared_->PromotionAt(shared_->bannerPromotion).text);
}

// A running video ends without its callback being called. Banners and interstitials still held
// elsewhere keep Shared alive and find its pointers nulled once the root is gone.
HouseAdService::~HouseAdService() {
  shared_->videoDone = nullptr;  // its owner is going: nobody to tell
  if (shared_->root) Destroy(shared_->root);
}

void HouseAdService::Initialize(std::string_view) { shared_->Root(); }

std::unique_ptr<AdBanner> HouseAdService::CreateBanner(std::string_view) { return std::make_unique<HouseBanner>(shared_); }

std::unique_ptr<AdInterstitial> HouseAdService::CreateInterstitial(std::string_view) {
  return std::make_unique<HouseInterstitial>(shared_);
}

// Readiness depends on this call having found a live host; the game id and test mode play no part
// here.
void HouseAdService::InitializeVideo(std::string_view, bool) { shared_->videoInitialized = shared_->Root() != nullptr; }

bool HouseAdService::IsVideoReady(std::string_view) const {
  // Tests the root without making one, so ShowVideo can use it directly after this check. A second
  // video is refused while one is running, for whichever placement.
  return shared_->videoInitialized && shared_->root && !shared_->videoDone;
}

float HouseAdService::VideoSeconds() const {
  const float s = Settings::Get().Value<float>("ads.house.videoSeconds", 5.0f);
  // Zero, a negative number or a NaN falls back to 5 seconds, so the count-down always starts
  // above zero.
  return s > 0 ? s : 5.0f;
}

void HouseAdService::ShowVideo(std::string_view placement, ShowCallback done) {
  if (!IsVideoReady(placement)) {
    if (done) done(AdShowResult::Failed);
    return;
  }
  Shared& s = *shared_;
  // Built on the first video and then kept hidden between showings; captions and count-down are
  // set afresh below each time.
  if (!s.video) {
    GameObject* o = Overlay("House Video", s.root->GetTransform(), kCardDepth + 10);
    UISprite* card = Sprite("Card", o->GetTransform(), "panel", {0, 0}, {760, 460}, 1, Color(0.85f, 0.95f, 1.0f));
    card->SetAnchorTarget(UIAnchor::Screen);
    card->SetAnchorMin({0.5f, 0.5f});
    card->SetAnchorMax({0.5f, 0.5f});
    Label("Title", card->GetTransform(), CardTitle(), {0, 160}, {680, 70}, 2, 56, Color(0.05f, 0.25f, 0.45f));
    s.videoText = Label("Text", card->GetTransform(), "", {0, 85}, {680, 50}, 2, 30, Color(0.1f, 0.15f, 0.25f));
    s.videoCountdown = Label("Countdown", card->GetTransform(), "", {0, -10}, {200, 110}, 2, 96,
                             Color(0.95f, 0.45f, 0.1f));
    s.videoSkip = Button("Skip", card->GetTransform(), "", {0, -160}, {220, 70}, 3);
    std::weak_ptr<Shared> weak = shared_;
    s.videoSkip->onClick.Subscribe([weak] {
      // Does nothing when no video is running, so a late click cannot report a second result.
      if (auto sh = weak.lock(); sh && sh->videoDone) sh->EndVideo(AdShowResult::Skipped);
    });
    s.video = o;
  }
  // In the language of the moment.
  s.videoText->SetText(s.captions.videoHint);
  if (UILabel* caption = s.videoSkip->GetGameObject().GetComponentInChildren<UILabel>(true))
    caption->SetText(s.captions.skip);
  s.videoLeft = VideoSeconds();
  // Set here as well as in TickVideo, so the first frame does not show the last number of the
  // previous video.
  s.videoCountdown->SetText(std::to_string(static_cast<int>(std::ceil(s.videoLeft))));
  // A missing callback is replaced by one that does nothing, because an empty videoDone means that
  // no video is running: the card would open and never count down.
  s.videoDone = done ? std::move(done) : [](AdShowResult) {};
  s.video->SetActive(true);
}

UIWidget* HouseAdService::BannerStrip() const {
  // Null while the strip is hidden itself or through a parent, so a caller gets it only when it
  // takes up room on the screen.
  return shared_->banner && shared_->banner->ActiveInHierarchy() ? shared_->bannerStrip : nullptr;
}
UIButton* HouseAdService::InterstitialActionButton() const {
  return shared_->interstitialAction && shared_->interstitialAction->GetGameObject().ActiveSelf() ? shared_->interstitialAction
                                                                                                   : nullptr;
}

UIButton* HouseAdService::InterstitialCloseButton() const {
  // The card object outlives each showing, so its activity decides and not the pointer alone; the
  // video getters below follow the same rule.
  return shared_->interstitial && shared_->interstitial->ActiveInHierarchy() ? shared_->interstitialClose : nullptr;
}
UIButton* HouseAdService::VideoSkipButton() const {
  return shared_->video && shared_->video->ActiveInHierarchy() ? shared_->videoSkip : nullptr;
}
UILabel* HouseAdService::VideoCountdownLabel() const {
  return shared_->video && shared_->video->ActiveInHierarchy() ? shared_->videoCountdown : nullptr;
}

}  // namespace engine
