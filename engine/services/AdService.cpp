/*
 * Picks an ad provider by name and implements two of them: one without any fill and one that tests
 * script. Create maps the name to an object, and FromSettings passes it the configured name. The
 * no-fill objects accept every call, answer false to each query and report a requested video as
 * Failed at once. The test provider's banners and interstitials hold a reference to the
 * TestAdService that made them and write visibility and show counts into it, so they must not
 * outlive it.
 */
#include "engine/services/AdService.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/TestAdService.h"

namespace engine {
namespace {

// "none": the network never fills.
class NoFillBanner : public AdBanner {
 public:
  void LoadAd() override {}
  bool Loaded() const override { return false; }
  void Show() override {}
  void Hide() override {}
  bool Visible() const override { return false; }
};

class NoFillInterstitial : public AdInterstitial {
 public:
  void LoadAd() override {}
  bool IsLoaded() const override { return false; }
  void Show() override {}
  bool Showing() const override { return false; }
};

class NoAdService : public AdService {
 public:
  const char* Name() const override { return "none"; }
  void Initialize(std::string_view) override {}
  std::unique_ptr<AdBanner> CreateBanner(std::string_view) override { return std::make_unique<NoFillBanner>(); }
  std::unique_ptr<AdInterstitial> CreateInterstitial(std::string_view) override {
    return std::make_unique<NoFillInterstitial>();
  }
  void InitializeVideo(std::string_view, bool) override {}
  bool IsVideoReady(std::string_view) const override { return false; }
  void ShowVideo(std::string_view, ShowCallback done) override {
    // An empty std::function throws when called, so the callback is tested first.
    if (done) done(AdShowResult::Failed);
  }
};

}  // namespace

const char* ToString(AdShowResult result) {
  switch (result) {
    case AdShowResult::Finished: return "Finished";
    case AdShowResult::Skipped: return "Skipped";
    case AdShowResult::Failed: return "Failed";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Failed";
}

std::unique_ptr<AdService> AdService::Create(std::string_view provider, GameObject& host) {
  if (provider == "house") return std::make_unique<HouseAdService>(host);
  if (provider == "test") return std::make_unique<TestAdService>();
  // "none" passes silently. The match is exact, so "House" also lands here, warns and shows no
  // ads.
  if (provider != "none") Log::Warning("ads: unknown provider '{}'; no ads are shown", provider);
  return std::make_unique<NoAdService>();
}

std::unique_ptr<AdService> AdService::FromSettings(GameObject& host) {
  return Create(Settings::Get().String(std::string(kProviderSetting), "house"), host);
}

// The test provider.

class TestBanner : public AdBanner {
 public:
  explicit TestBanner(TestAdService& s) : s_(s) {}
  // The flag lives in the service and outlasts this banner, so it has to be cleared here.
  ~TestBanner() override { s_.bannerVisible_ = false; }
  void LoadAd() override {
    loaded_ = s_.fill_;
    // A load after Hide stays invisible until Show. A load while fill_ is false also drops the ad
    // loaded before.
    s_.bannerVisible_ = loaded_ && !hidden_;
  }
  bool Loaded() const override { return loaded_; }
  void Show() override {
    hidden_ = false;
    // Before a load this only clears hidden_; the next filled load then makes the banner visible.
    s_.bannerVisible_ = loaded_;
  }
  void Hide() override {
    hidden_ = true;
    s_.bannerVisible_ = false;
  }
  bool Visible() const override { return loaded_ && !hidden_; }

 private:
  TestAdService& s_;
  bool loaded_ = false;
  bool hidden_ = false;
};

class TestInterstitial : public AdInterstitial {
 public:
  explicit TestInterstitial(TestAdService& s) : s_(s) {}
  void LoadAd() override { loaded_ = s_.fill_; }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) return;
    // Uses up the load: two Show calls after one LoadAd count as one show.
    loaded_ = false;
    ++s_.interstitialShows_;
  }
  bool Showing() const override { return false; }

 private:
  TestAdService& s_;
  bool loaded_ = false;
};

std::unique_ptr<AdBanner> TestAdService::CreateBanner(std::string_view) {
  ++bannersCreated_;
  return std::make_unique<TestBanner>(*this);
}

std::unique_ptr<AdInterstitial> TestAdService::CreateInterstitial(std::string_view) {
  return std::make_unique<TestInterstitial>(*this);
}

void TestAdService::InitializeVideo(std::string_view gameId, bool) {
  gameId_ = gameId;
  videoInitialized_ = true;
}

// A non-empty pending_ means a video is still running, so a second one is refused until Complete
// is called.
bool TestAdService::IsVideoReady(std::string_view) const { return videoInitialized_ && videoReady_ && !pending_; }

void TestAdService::ShowVideo(std::string_view placement, ShowCallback done) {
  if (!IsVideoReady(placement)) {
    if (done) done(AdShowResult::Failed);
    return;
  }
  ++videoShows_;
  // With a scripted result the video ends inside this call and pending_ stays empty; without one
  // it waits for Complete.
  if (nextResult_) {
    if (done) done(*nextResult_);
    return;
  }
  // A missing callback is replaced by one that does nothing, because an empty pending_ would read
  // as no video running and Complete would return false.
  pending_ = done ? std::move(done) : [](AdShowResult) {};
}

bool TestAdService::Complete(AdShowResult result) {
  if (!pending_) return false;
  // The callback is taken out and pending_ emptied before the call, so the callback can start the
  // next video without that one being erased afterwards.
  ShowCallback done = std::move(pending_);
  pending_ = nullptr;
  done(result);
  return true;
}

}  // namespace engine
