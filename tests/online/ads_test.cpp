// The ad helpers over the desktop ad service: the banner and the one interstitial of a launch,
// the rewarded video's three outcomes in GameOver and in the menu, the "none" provider's empty
// network, and the house provider's banner, card and count-down video as a player sees them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "OnlineScene.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/TestAdService.h"
#include "engine/widgets/UIButton.h"
#include "engine/render/Camera.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIRoot.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "data/gmStringSystem.h"
#include "engine/prefs/SecurePrefs.h"
#include "online/GMAdsHelper.h"
#include "online/VideoAdsHelper.h"
#include "player/PlayerSystem.h"

namespace {

using engine::AdShowResult;
using onlinetest::OnlineScene;

// Common ground for the ad tests. A test names its provider first and adds the helpers afterwards,
// because the services are set up in the helpers' first frame. The raw pointers refer to
// components that live in the scene's objects.
class AdsTest : public testing::Test {
 protected:
  void Provider(const char* name) {
    scene.settings.Set("ads.provider", name);
    scene.settings.Set("ads.appId", "pub-0000000000000000~0000000000");
    scene.settings.Set("ads.video.androidGameId", "1000001");
  }
  void AddHelpers() {
    ads = scene.online->AddComponent<reef::GMAdsHelper>();
    video = scene.online->AddComponent<reef::VideoAdsHelper>();
    scene.Frame();  // Start: the services are initialised, banner and interstitial requested
  }
  // The cast is to a reference, so a service of another kind throws std::bad_cast and fails the
  // test instead of handing back a wrong object.
  engine::TestAdService& Test(engine::AdService& s) { return dynamic_cast<engine::TestAdService&>(s); }

  // The game and player systems the video's outcome reaches.
  void AddGameAndPlayer() {
    // The video's outcome is judged by game state and paid in player points, and both systems are
    // reached through the FrameWork globals, so these are filled by hand.
    game = scene.ui.systems->AddComponent<reef::GameSystem>();
    player = scene.ui.systems->AddComponent<reef::PlayerSystem>();
    reef::FrameWork::gGame = game;
    reef::FrameWork::gPlayer = player;
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the globals are cleared while
    // the components they point to still exist.
    reef::FrameWork::gGame = nullptr;
    reef::FrameWork::gPlayer = nullptr;
  }

  OnlineScene scene;
  reef::GMAdsHelper* ads = nullptr;
  reef::VideoAdsHelper* video = nullptr;
  reef::GameSystem* game = nullptr;
  reef::PlayerSystem* player = nullptr;
};

// Loading and showing are separate steps: the first frame loads the banner, and it stays hidden
// until ShowBanner. Hiding and showing again must reuse the same banner, hence the count of one at
// the end.
TEST_F(AdsTest, TheBannerLoadsAtStartButWaitsForTheGameToShowIt) {
  Provider("test");
  AddHelpers();
  auto& net = Test(ads->Ads());
  EXPECT_EQ(net.AppId(), "pub-0000000000000000~0000000000");
  ASSERT_TRUE(ads->bannerView);
  EXPECT_TRUE(ads->bannerView->Loaded());
  EXPECT_FALSE(net.BannerVisible()) << "nothing over the logo and the loading bar";
  ads->ShowBanner();  // loading has ended
  EXPECT_TRUE(net.BannerVisible());
  ads->HideBanner();
  EXPECT_FALSE(net.BannerVisible());
  ads->ShowBanner();
  EXPECT_TRUE(net.BannerVisible());
  EXPECT_EQ(net.BannersCreated(), 1);
}

TEST_F(AdsTest, ABannerShownBeforeItWasRequestedAppearsWhenItLoads) {
  Provider("test");
  // AddHelpers is avoided here because it runs a frame; ShowBanner has to come before the helper's
  // start, be remembered, and take effect once the banner exists.
  ads = scene.online->AddComponent<reef::GMAdsHelper>();
  ads->ShowBanner();  // the game got there before the helper's first frame
  scene.Frame();
  ASSERT_TRUE(ads->bannerView);
  EXPECT_TRUE(Test(ads->Ads()).BannerVisible());
}

TEST_F(AdsTest, OneInterstitialPerLaunchAndNoneWithoutFill) {
  Provider("test");
  AddHelpers();
  auto& net = Test(ads->Ads());
  ads->ShowInterstitial();  // the first run that ends without a revive
  ads->ShowInterstitial();  // the second: nothing new was requested
  EXPECT_EQ(net.InterstitialShows(), 1);

  // Without fill even an explicit request yields nothing to show, so the count stays at the one
  // show from before.
  net.SetFill(false);
  ads->RequestInterstitial();
  ads->ShowInterstitial();
  EXPECT_EQ(net.InterstitialShows(), 1);
}

// Each outcome is played twice, once from the menu and once after a crash. The menu pays 50 points
// for a finished video and nothing otherwise; in GameOver no outcome changes the points and each
// one hides the revive panel.
TEST_F(AdsTest, TheRewardedVideosThreeOutcomesInTheMenuAndInGameOver) {
  Provider("test");
  AddGameAndPlayer();
  AddHelpers();
  auto& net = Test(video->Ads());
  EXPECT_EQ(net.GameId(), "1000001");
  struct Case {
    AdShowResult result;
    const char* log;
    engine::LogLevel level;
    int menuPoints;  // points added when watched from the menu
    bool revive;     // in GameOver: the revive panel hides either way
  } cases[] = {
      {AdShowResult::Finished, "The ad was successfully shown.", engine::LogLevel::Info, 50, true},
      {AdShowResult::Skipped, "The ad was skipped before reaching the end.", engine::LogLevel::Info, 0, false},
      {AdShowResult::Failed, "The ad failed to be shown.", engine::LogLevel::Error, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::ToString(c.result));
    // The menu (Prepare).
    game->SetGameState(reef::eGameState::Prepare);
    engine::Log::StartCapture();
    // Points are compared as a difference, because the 50 from the finished case are still there
    // when the next case starts.
    const int before = player->Point();
    ASSERT_TRUE(video->IsReady());
    video->ShowRewardedAd();
    EXPECT_TRUE(net.VideoOpen());
    // The open video makes the helper not ready; the next case's IsReady check shows that
    // completing it makes the helper ready again.
    EXPECT_FALSE(video->IsReady());  // one video at a time
    ASSERT_TRUE(net.Complete(c.result));
    EXPECT_EQ(player->Point() - before, c.menuPoints);
    bool logged = false;
    // Text and level must match on the same line, so a failed ad logged as mere information does
    // not pass.
    for (const auto& line : engine::Log::Captured()) logged |= line.text == c.log && line.level == c.level;
    EXPECT_TRUE(logged);

    // GameOver with the revive panel open.
    game->SetGameState(reef::eGameState::GameOver);
    scene.ui.ui->Command(reef::UICommand("_Revive", reef::eUICmd::Show, 0, 0));
    // The panel needs frames to appear, and the outcome must find it open; otherwise the later
    // check that it hides would prove nothing.
    ASSERT_TRUE(scene.RunUntil([&] { return scene.Shown("_Revive"); }, 2));
    // Taken after the menu reward, so even a finished video must leave this figure as it is.
    const int atCrash = player->Point();
    video->ShowRewardedAd();
    ASSERT_TRUE(net.Complete(c.result));
    EXPECT_TRUE(scene.RunUntil([&] { return !scene.Shown("_Revive"); }, 2));
    EXPECT_EQ(player->Point(), atCrash);
  }
}

// The banner and interstitial objects exist even with this provider, but they never load. Asking
// for a video anyway takes the failed path: one log line and no points.
TEST_F(AdsTest, TheNoneProviderHasNothingReadyAndShowsNothing) {
  Provider("none");
  AddGameAndPlayer();
  AddHelpers();
  EXPECT_FALSE(ads->bannerView->Loaded());
  EXPECT_FALSE(ads->bannerView->Visible());
  EXPECT_FALSE(ads->interstitial->IsLoaded());
  ads->ShowInterstitial();
  EXPECT_FALSE(ads->interstitial->Showing());
  EXPECT_FALSE(video->IsReady());
  const int before = player->Point();
  video->ShowRewardedAd();
  EXPECT_EQ(OnlineScene::Count("The ad failed to be shown."), 1);
  EXPECT_EQ(player->Point(), before);
}

// The house provider, through the real widget input.
class HouseAdsTest : public AdsTest {
 protected:
  // Provider and video length are set before the helpers start. Three seconds keep the count-down
  // short, and the Prepare state makes a finished video pay its points.
  void SetUp() override {
    Provider("house");
    scene.settings.Set("ads.house.videoSeconds", 3.0);
    AddGameAndPlayer();
    AddHelpers();
    game->SetGameState(reef::eGameState::Prepare);
    scene.Frame();
  }
  engine::HouseAdService& House(engine::AdService& s) { return dynamic_cast<engine::HouseAdService&>(s); }
  // A player's click on a laid-out widget (it must land there), then a frame.
  void Click(engine::UIWidget& w) {
    // The click travels through the real input path, so a widget that is covered or off screen
    // fails here; the frame afterwards lets the click take effect.
    EXPECT_TRUE(reef::test::ClickOn(scene.ui.engine, scene.ui.hand, w));
    scene.Frame();
  }
};

// The strip is null while the banner is hidden, both before the first show and after the hide, so
// a test must show the banner and run a frame before measuring it.
TEST_F(HouseAdsTest, TheBannerIsAStripAlongTheBottomClearOfTheMiddle) {
  EXPECT_EQ(House(ads->Ads()).BannerStrip(), nullptr) << "hidden until loading ends";
  ads->ShowBanner();
  scene.Frame();
  engine::UIWidget* strip = House(ads->Ads()).BannerStrip();
  ASSERT_NE(strip, nullptr);
  const engine::Rect r = strip->WorldRect();
  // The UIRoot sits two levels above the strip. Its virtual size is in the same units as the
  // strip's rectangle, so the two can be compared directly.
  engine::UIRoot* root = strip->GetGameObject().GetTransform().Parent()->Parent()->GetGameObject().GetComponent<engine::UIRoot>();
  ASSERT_NE(root, nullptr);
  const engine::Vector2 v = root->VirtualSize();
  EXPECT_FLOAT_EQ(r.width, v.x) << r.x << " " << r.y;
  EXPECT_FLOAT_EQ(r.height, engine::HouseAdService::kBannerHeight);
  EXPECT_FLOAT_EQ(r.x, 0);
  EXPECT_FLOAT_EQ(r.y, 0) << "at the bottom edge";
  // The middle half starts a quarter of the way up: with a virtual height of 720 the strip would
  // have to end below 180.
  EXPECT_LT(r.y + r.height, v.y / 4) << "clear of the middle half of the screen";
  ads->HideBanner();
  scene.Frame();
  EXPECT_EQ(House(ads->Ads()).BannerStrip(), nullptr);
}

TEST_F(HouseAdsTest, TheWorldIsLaidOutAboveTheBannerStrip) {
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  ads->ShowBanner();
  scene.Frame();
  scene.Frame();
  engine::UIWidget* strip = House(ads->Ads()).BannerStrip();
  ASSERT_NE(strip, nullptr);
  engine::UIRoot* root = strip->GetGameObject().GetComponentInParent<engine::UIRoot>();
  // Height in virtual units times the root's scale gives pixels, and dividing by the screen's
  // height gives the strip's share. A strip of 100 units at scale 1.5 on 1080 pixels would take
  // 150/1080, about 0.139, leaving the camera 0.861.
  const float share = engine::HouseAdService::kBannerHeight * root->Scale() / root->ScreenSize().y;
  EXPECT_NEAR(camera->Viewport().height, 1.0f - share, 1e-4f) << "the view ends at the strip's top edge";
  EXPECT_EQ(camera->Viewport().y, 0.0f);
  ads->HideBanner();
  scene.Frame();
  // Hiding the banner must give the height back exactly, so no tolerance is used here.
  EXPECT_EQ(camera->Viewport().height, 1.0f) << "the whole output again";
}

TEST_F(HouseAdsTest, TheInterstitialCardClosesWithItsButtonAndComesOncePerLaunch) {
  ads->ShowInterstitial();
  scene.Frame();
  engine::UIButton* close = House(ads->Ads()).InterstitialCloseButton();
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(ads->interstitial->Showing());
  Click(*close->GetGameObject().GetComponent<engine::UIWidget>());
  EXPECT_FALSE(ads->interstitial->Showing());
  // The launch's one interstitial has been used and no other was requested, so this call must
  // leave the screen free.
  ads->ShowInterstitial();
  scene.Frame();
  EXPECT_FALSE(ads->interstitial->Showing());
}

// The game's own lines come from its string files, in the player's language (Korean here), and
// the cards' title from the settings.
class HouseAdsInKoreanTest : public HouseAdsTest {
 protected:
  // The order matters: the string file and the language preference are in place before the string
  // system loads, and strings and title are ready before the base SetUp adds the helpers that
  // start the ad service.
  void SetUp() override {
    scene.ui.WriteAsset("Tables/UIString_kor.xml", R"(<messages><message mid="4">랭킹</message>
      <message mid="10">닫기</message><message mid="24">건너뛰기</message>
      <message mid="140">물고기 30마리</message><message mid="141">랭킹을 보세요</message>
      <message mid="142">레벨 업</message><message mid="143">끝까지 보세요</message></messages>)");
    engine::SecurePrefs::Default().SetInt("Opt_Lang", static_cast<int>(reef::gmStringSystem::eLANGUAGE::Korean));
    strings = scene.ui.systems->AddComponent<reef::gmStringSystem>();
    strings->Init();
    strings->StartTask(strings->SysRestore(), "restore");
    scene.Frame();
    scene.settings.Set("ads.house.title", "Riff");
    HouseAdsTest::SetUp();
  }
  void TearDown() override {
    HouseAdsTest::TearDown();
    // The string system lives in the scene, so its global pointer is cleared before the scene
    // goes, like the two in the base class.
    reef::FrameWork::gString = nullptr;
  }
  reef::gmStringSystem* strings = nullptr;
};

// Banner and cards draw from one shared sequence: the banner takes the first promotion, the first
// card the second, and the card made later in this test the third.
TEST_F(HouseAdsInKoreanTest, PromotionsComeInTurnAndOneWithAnActionOffersItOnTheCard) {
  // The game's own lines: the card about the ranking offers to open it.
  ads->ShowBanner();
  scene.Frame();
  // This label is kept and read again after the promotions change, which also shows that the
  // banner on screen is updated in place.
  engine::UILabel* bannerText = House(ads->Ads()).BannerStrip()->GetGameObject().GetComponentInChildren<engine::UILabel>();
  ASSERT_NE(bannerText, nullptr);
  EXPECT_EQ(bannerText->Text(), "물고기 30마리");
  ads->ShowInterstitial();
  scene.Frame();
  engine::UIButton* action = House(ads->Ads()).InterstitialActionButton();
  ASSERT_NE(action, nullptr) << "the second promotion speaks of the ranking";
  EXPECT_EQ(action->GetGameObject().GetComponentInChildren<engine::UILabel>()->Text(), "랭킹");
  EXPECT_EQ(House(ads->Ads()).InterstitialCloseButton()->GetGameObject().GetComponentInChildren<engine::UILabel>()->Text(), "닫기");
  EXPECT_NE(House(ads->Ads()).InterstitialCloseButton()->GetGameObject().GetTransform().Parent()->Find("Title"), nullptr);
  EXPECT_EQ(House(ads->Ads()).InterstitialCloseButton()->GetGameObject().GetTransform().Parent()->Find("Title")
                ->GetGameObject().GetComponent<engine::UILabel>()->Text(),
            "Riff");
  Click(*action->GetGameObject().GetComponent<engine::UIWidget>());
  EXPECT_FALSE(ads->interstitial->Showing()) << "the card closes first";

  // New lines (a language change) reach the banner on screen at once; the next card takes the
  // next line, and its action runs once the card has closed.
  int acted = 0;
  // Only the third entry has a button text and an action. Replacing the lines does not restart the
  // turn: the banner keeps its first place and now reads "Eins", and the next card still takes the
  // third, "Drei".
  House(ads->Ads()).SetPromotions({{"Eins", "", {}}, {"Zwei", "", {}}, {"Drei", "Los", [&] { ++acted; }}},
                                  {"Zu", "Weiter", "Bis zum Ende ansehen"});
  EXPECT_EQ(bannerText->Text(), "Eins");
  // Made straight from the service, because the helper's own interstitial has already been spent.
  std::unique_ptr<engine::AdInterstitial> card = House(ads->Ads()).CreateInterstitial("");
  card->LoadAd();
  card->Show();  // the third promotion shown (after the banner's and the first card's)
  scene.Frame();
  action = House(ads->Ads()).InterstitialActionButton();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetGameObject().GetComponentInChildren<engine::UILabel>()->Text(), "Los");
  EXPECT_EQ(House(ads->Ads()).InterstitialCloseButton()->GetGameObject().GetComponentInChildren<engine::UILabel>()->Text(), "Zu");
  Click(*action->GetGameObject().GetComponent<engine::UIWidget>());
  // One click must run the action exactly once and also leave the card closed.
  EXPECT_EQ(acted, 1);
  EXPECT_FALSE(card->Showing());
}

TEST_F(HouseAdsInKoreanTest, TheVideoCardSpeaksThePlayersLanguage) {
  video->ShowRewardedAd();
  scene.Frame();
  engine::UIButton* skip = House(video->Ads()).VideoSkipButton();
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(skip->GetGameObject().GetComponentInChildren<engine::UILabel>()->Text(), "건너뛰기");
  // The skip button's parent is the card itself, so the text and title are looked up by name
  // beside the button.
  engine::Transform& card = *skip->GetGameObject().GetTransform().Parent();
  EXPECT_EQ(card.Find("Text")->GetGameObject().GetComponent<engine::UILabel>()->Text(), "끝까지 보세요");
  EXPECT_EQ(card.Find("Title")->GetGameObject().GetComponent<engine::UILabel>()->Text(), "Riff");
}

// Plays one video that is skipped and then one watched to the end, on the same service, so it also
// shows that a skip leaves the helper ready for another.
TEST_F(HouseAdsTest, TheVideoCountsDownToFinishedAndItsSkipButtonReportsSkipped) {
  auto& house = House(video->Ads());
  ASSERT_TRUE(video->IsReady());
  const int before = player->Point();
  video->ShowRewardedAd();
  scene.Frame();
  engine::UILabel* count = house.VideoCountdownLabel();
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Text(), "3");
  // 75 frames of 1/60 s leave roughly 1.75 of the 3 seconds, and the label must read 2; a count
  // cut down to whole seconds would already read 1.
  for (int i = 0; i < 75; ++i) scene.Frame(1.0 / 60);  // 1.25 s of real time
  EXPECT_EQ(count->Text(), "2");
  engine::UIButton* skip = house.VideoSkipButton();
  ASSERT_NE(skip, nullptr);
  Click(*skip->GetGameObject().GetComponent<engine::UIWidget>());
  EXPECT_EQ(OnlineScene::Count("The ad was skipped before reaching the end."), 1);
  // A null button is how the tests see that the video card is gone.
  EXPECT_EQ(house.VideoSkipButton(), nullptr);
  EXPECT_EQ(player->Point(), before);

  // Watched to the end: 50 points in the menu.
  ASSERT_TRUE(video->IsReady());
  video->ShowRewardedAd();
  // Steps of a quarter second get through three seconds in about a dozen frames. The 5 is a limit
  // in wall-clock seconds, not in game time.
  scene.RunUntil([&] { return OnlineScene::Count("The ad was successfully shown.") == 1; }, 5, 0.25);
  EXPECT_EQ(OnlineScene::Count("The ad was successfully shown."), 1);
  // `before` dates from ahead of the skipped video, so this also confirms that the skip paid
  // nothing.
  EXPECT_EQ(player->Point(), before + 50);
  EXPECT_EQ(house.VideoSkipButton(), nullptr);
}


// A card is modal for the keyboard too: no key reaches the game's panels below it, Escape (and
// for the interstitial Enter or Space) ends it, and once it is gone the keys are the game's again.
class HouseCardKeysTest : public HouseAdsTest {
 protected:
  void SetUp() override {
    HouseAdsTest::SetUp();
    // Stands in for the game's panels: it counts key presses that arrive still unhandled, so a key
    // the card has taken is not counted. It connects after the base SetUp has started the ad
    // helpers.
    below_ = scene.ui.engine.Events().Sdl().Connect([this](engine::PlatformEvent& e) {
      if (e.sdl.type == SDL_KEYDOWN && !e.handled) ++reachedGame;
    });
  }
  // `repeat` marks the key event as coming from a key held down and not from a fresh press.
  void Key(SDL_Keycode key, bool repeat = false) {
    scene.ui.hand.KeyDown(key, repeat);
    scene.Frame();
  }
  // The interstitial again (a launch shows one; the card itself can be shown any number of times).
  void ShowCard() {
    // Loads and shows the ad object directly, going round the helper's limit of one per launch, so
    // each row of the table gets its own card.
    ads->interstitial->LoadAd();
    ads->interstitial->Show();
    scene.Frame();
  }
  int reachedGame = 0;

 private:
  // A member of the derived fixture, so it is destroyed before the scene whose events it listens
  // to.
  engine::Subscription below_;
};

// Each row opens a fresh card and sends one key. Space appears twice: a fresh press closes the
// card, a repeat from holding it down does not. The R and Left keys must neither close it nor
// reach the game.
TEST_F(HouseCardKeysTest, TheInterstitialTakesEveryKeyAndClosesOnEscapeEnterOrSpace) {
  struct Case {
    SDL_Keycode key;
    bool repeat;
    bool closes;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, false, true}, {SDLK_RETURN, false, true}, {SDLK_KP_ENTER, false, true},
      {SDLK_SPACE, false, true},  {SDLK_SPACE, true, false},  {SDLK_r, false, false},
      {SDLK_LEFT, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    ShowCard();
    ASSERT_TRUE(ads->interstitial->Showing());
    Key(c.key, c.repeat);
    EXPECT_EQ(ads->interstitial->Showing(), !c.closes);
    EXPECT_EQ(reachedGame, 0) << "the key went on to the game under the card";
    // Rows whose key leaves the card open close it with Escape, so the next row starts without
    // one. The counter is not reset between rows, so these Escapes must be kept from the game as
    // well.
    if (ads->interstitial->Showing()) Key(SDLK_ESCAPE);
    ASSERT_FALSE(ads->interstitial->Showing());
  }
  // Without this the zeros above could come from a listener that hears nothing; the same key that
  // closed a card now has to be counted.
  Key(SDLK_SPACE);
  EXPECT_EQ(reachedGame, 1) << "with the card gone the game has its keys back";
}

TEST_F(HouseCardKeysTest, EscapeSkipsTheVideoAndNoOtherKeyGetsPastIt) {
  auto& house = House(video->Ads());
  video->ShowRewardedAd();
  scene.Frame();
  ASSERT_NE(house.VideoSkipButton(), nullptr);
  // Enter and Space close an interstitial but must not cut a rewarded video short, so all three
  // keys are swallowed while the video goes on.
  for (SDL_Keycode key : {SDLK_r, SDLK_RETURN, SDLK_SPACE}) Key(key);
  EXPECT_NE(house.VideoSkipButton(), nullptr) << "only Escape skips";
  EXPECT_EQ(reachedGame, 0);
  Key(SDLK_ESCAPE);
  EXPECT_EQ(OnlineScene::Count("The ad was skipped before reaching the end."), 1);
  EXPECT_EQ(house.VideoSkipButton(), nullptr);
  EXPECT_EQ(reachedGame, 0) << "the Escape that skipped is not also the game's";
  // The second Escape finds no card, so the count rises to one, which shows the first was withheld
  // because of the card and not because of the key.
  Key(SDLK_ESCAPE);
  EXPECT_EQ(reachedGame, 1);
}

}  // namespace
