// The store in the whole game: the carousel as a player drags and steps it, leaving with the last
// owned fish it rested on, the random and the direct purchase, and the fish view.
#include <gtest/gtest.h>

#include "data/gmSoundSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICenterOnChild.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UISprite.h"
#include "framework/gmUtility.h"
#include "game/CameraMng.h"
#include "tests/support/BootedGame.h"
#include "ui/FishDrag.h"
#include "ui/FishItem.h"
#include "ui/UIMenu.h"
#include "ui/FishView.h"
#include "ui/UIStore.h"

namespace {

// Plays the store in a booted game through clicks, keys and drags, and compares the player's fish
// and points with what the panel shows. A test first sets up the profile it needs, then calls
// Open, which waits for a selected entry and for the carousel to settle. Moves are followed by
// Rest where the result depends on the carousel having stopped. Close hides the panel again, and
// the tests then read which fish the player is left with.
class StoreTest : public reef::test::BootedGame {
 protected:
  StoreTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    store = Panel<reef::UIStore>("_Store");
    ASSERT_NE(store, nullptr);
  }
  static engine::UIWidget& WidgetOf(const engine::Component& c) {
    return *c.GetGameObject().GetComponent<engine::UIWidget>();
  }
  // The menu's store button, as a player opens the store; then the carousel comes to rest.
  void Open() {
    Click(WidgetOf(*Panel<reef::UIMenu>("_Menu")->btnStore));
    // Open once the fade-in is over and the carousel has come to rest on the selected fish.
    ASSERT_TRUE(RunUntil([&] { return store->GetSelectedFishItem() != nullptr; }, 5));
    // The selected entry is null after a close, so the wait above works for a second opening too;
    // having one does not mean the carousel has stopped.
    Rest();
  }
  // Waits for two things, the carousel standing still and the close button being enabled, since a
  // drag disables that button until the snap is over. A timeout ends only this helper, so the
  // calling test runs on with the failure recorded.
  void Rest() {
    // The spring runs on frames; a sanitizer build draws them slowly, so the wait is generous.
    ASSERT_TRUE(RunUntil([&] { return !store->centerOnChild->IsMoving() && store->btnClose->IsEnabled(); }, 60));
  }
  void Close() {
    Click(WidgetOf(*store->btnClose));
    ASSERT_TRUE(RunUntil([&] { return !store->GetGameObject().ActiveInHierarchy(); }, 5));
  }
  // Gives 0 when no entry is selected; fish ids start at 1, so 0 cannot be mistaken for a fish.
  int Centred() const { return store->GetSelectedFishItem() ? store->GetSelectedFishItem()->GetID() : 0; }
  // Keeps the grid's child order, so fish id sits at index id - 1. A child without a FishItem
  // leaves a null in the list, which callers must expect.
  std::vector<reef::FishItem*> Entries() const {
    std::vector<engine::Transform*> children;
    store->grid->GetChildList(children);
    std::vector<reef::FishItem*> out;
    for (auto* c : children) out.push_back(c->GetGameObject().GetComponent<reef::FishItem>());
    return out;
  }
  // A fish without a mesh renderer gives a default colour instead of a null dereference.
  static engine::Color Body(engine::GameObject* fish) {
    auto* r = reef::gmUtility::GetComponent<engine::MeshRenderer>(fish);
    return r ? r->GetMaterial().GetColor("_Color") : engine::Color{};
  }
  reef::UIStore* store = nullptr;
};

TEST_F(StoreTest, TheFirstOpeningLaysOutThirtyEntriesInIdOrderAndCentresTheSelectedFish) {
  // A new profile owns fish 1 already, so this makes two owned fish, the 2 in "2/30" below.
  Player().AddMyFish(5);
  Player().SetCurrentFishId(1);
  Open();
  std::vector<reef::FishItem*> entries = Entries();
  ASSERT_EQ(entries.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    ASSERT_NE(entries[i], nullptr);
    EXPECT_EQ(entries[i]->GetID(), i + 1);
    const bool owned = i + 1 == 1 || i + 1 == 5;
    EXPECT_EQ(entries[i]->Icon()->GetColor(), owned ? reef::FishItem::kOwnedColor : reef::FishItem::kLockedColor) << i + 1;
    EXPECT_EQ(entries[i]->LockShown(), !owned) << "a lock badge on fish not owned: " << i + 1;
  }
  // Called on the entry directly, without a purchase: the player still owns two fish, so the count
  // checked below stays at 2/30.
  entries[2]->Bought();
  EXPECT_FALSE(entries[2]->LockShown()) << "bought: the badge goes";
  EXPECT_EQ(Centred(), 1);
  EXPECT_EQ(store->lbCount->Text(), "2/30");
  EXPECT_EQ(store->lbFishName->Text(), "Coral Clown");
  EXPECT_TRUE(reef::FrameWork::gSound->IsPlay("Drag_001")) << "the centred entry differs from none";
  EXPECT_FLOAT_EQ(store->spArrowL->Alpha(), 0) << "nothing left of the first fish";
  EXPECT_FLOAT_EQ(store->spArrowR->Alpha(), 1);
  auto* cameras = reef::CameraMng::I();
  ASSERT_NE(cameras, nullptr);
  EXPECT_TRUE(cameras->CameraStore->GetGameObject().ActiveInHierarchy());
  // The second opening reuses the entries.
  Close();
  EXPECT_FALSE(cameras->CameraStore->GetGameObject().ActiveInHierarchy());
  Open();
  // Laying the entries out again on top of the old ones would give 60.
  EXPECT_EQ(Entries().size(), 30u);
}

TEST_F(StoreTest, TheArrowKeysStepTheCarouselAndTheArrowsFollowTheEnds) {
  Open();
  // A new profile starts on fish 1, so 29 steps reach fish 30. Rest comes only after the last
  // press.
  for (int i = 0; i < 29; ++i) Key(SDLK_RIGHT);
  Rest();
  EXPECT_EQ(Centred(), 30);
  EXPECT_FLOAT_EQ(store->spArrowL->Alpha(), 1);
  EXPECT_FLOAT_EQ(store->spArrowR->Alpha(), 0);
  Key(SDLK_RIGHT);
  EXPECT_EQ(Centred(), 30) << "no entry past the last";
  Key(SDLK_LEFT);
  // Read without a Rest, so the selection has to change with the key press itself.
  EXPECT_EQ(Centred(), 29);
  EXPECT_FLOAT_EQ(store->spArrowR->Alpha(), 1);
}

TEST_F(StoreTest, ClosingOnALockedFishKeepsTheLastOwnedFishTheCarouselRestedOn) {
  Player().AddMyFish(3);
  Player().SetCurrentFishId(1);
  Open();
  Key(SDLK_RIGHT);
  Key(SDLK_RIGHT);
  Rest();
  ASSERT_EQ(Centred(), 3);
  // Fish 2 was passed on the way but is locked; fish 3 is owned and the carousel rested on it, so
  // it replaces fish 1 here.
  EXPECT_EQ(store->LastFishItem()->GetID(), 3);
  Key(SDLK_RIGHT);  // fish 4, locked
  Rest();
  ASSERT_EQ(Centred(), 4);
  // Passes whether the buy button is hidden or shown disabled.
  EXPECT_FALSE(store->btnBuy->GetGameObject().ActiveSelf() && store->btnBuy->IsEnabled()) << "no points for it";
  Close();
  // The selection began at 1, rested on 3, then on the locked 4: closing takes 3, neither the
  // first nor the centred one.
  EXPECT_EQ(Player().CurrentFishId(), 3);
  EXPECT_EQ(store->GetSelectedFishItem(), nullptr);
}

TEST_F(StoreTest, ADragOnTheCarouselDisablesCloseUntilTheSnapEnds) {
  Open();
  const SDL_Point from = PixelOf(WidgetOf(*store->scrollView));
  Hand().Press(from);
  for (int i = 1; i <= 10; ++i) {
    Hand().MoveTo({from.x - i * 30, from.y});
    // A step after each move lets the game see ten moves of 30 pixels instead of one jump of 300.
    driver->Step();
  }
  // Checked before the release, while the pointer still holds the carousel.
  EXPECT_TRUE(store->scrollView->IsDragging());
  EXPECT_FALSE(store->btnClose->IsEnabled());
  Hand().Release();
  Rest();
  // Asks only for some later entry, as the exact one depends on how the drag distance maps to
  // entries.
  EXPECT_GT(Centred(), 1) << "dragged to the left, the carousel moved on";
  EXPECT_TRUE(store->btnClose->IsEnabled());
}

TEST_F(StoreTest, ARandomPurchaseWithExactlyThePriceLeavesNoPointsAndCentresTheNewFish) {
  // Read before the purchase, because buying raises the price by 200: a draw at 300 would be
  // followed by one at 500.
  const int price = Player().GetRandomPrice();
  Player().SetPoint(price);
  Open();
  Click(WidgetOf(*store->btnBuyRand));
  EXPECT_EQ(Player().Point(), 0);
  EXPECT_EQ(Player().MyFishCount(), 2);
  EXPECT_EQ(store->lbCount->Text(), "2/30");
  EXPECT_EQ(store->lbRandomPrice->Text(), std::to_string(price + 200));
  // The drawn fish becomes the player's selected fish at once, before the carousel has moved to
  // it.
  const int bought = Player().CurrentFishId();
  EXPECT_NE(bought, 1);
  // Has to come before Rest, which may outlast the effect and find the button enabled again.
  EXPECT_FALSE(store->btnBuyRand->IsEnabled()) << "not while the draw effect plays";
  Rest();
  EXPECT_EQ(Centred(), bought);
  EXPECT_EQ(Entries()[bought - 1]->Icon()->GetColor(), reef::FishItem::kOwnedColor);
  ASSERT_TRUE(RunUntil([&] { return store->btnBuyRand->IsEnabled(); }, 5)) << "back after the effect";
  // Short of points now: the button only clicks.
  Click(WidgetOf(*store->btnBuyRand));
  // The button was enabled again with 0 points left, so it is the purchase itself that must
  // refuse, not a disabled button.
  EXPECT_EQ(Player().MyFishCount(), 2);
}

// Every draw plays its whole effect, the second as the first; the draw that completes the
// collection leaves the purchase off for good.
TEST_F(StoreTest, EachRandomDrawLocksThePurchaseForItsWholeEffectAndTheLastOneForGood) {
  // With fish 1 this makes 28 owned, leaving 29 and 30 for exactly two draws.
  for (int id = 2; id <= 28; ++id) Player().AddMyFish(id);
  Player().SetCurrentFishId(1);
  Player().SetPoint(1000000);
  Open();
  std::vector<int> lockedFrames;
  for (int draw = 1; draw <= 2; ++draw) {
    SCOPED_TRACE(draw);
    Click(WidgetOf(*store->btnBuyRand));
    ASSERT_EQ(Player().MyFishCount(), 28 + draw);
    int frames = 0;
    // After the last draw the button stays off, so the count must also end when the effect object
    // goes inactive; 600 frames is the limit if neither happens.
    while (frames < 600 && !store->btnBuyRand->IsEnabled() && store->randomFx->GetGameObject().ActiveSelf()) {
      Frames(1);
      ++frames;
    }
    lockedFrames.push_back(frames);
    Rest();
  }
  EXPECT_GE(lockedFrames[0], 30) << "the draw effect lasts about a second";
  EXPECT_NEAR(lockedFrames[1], lockedFrames[0], 3) << "the second draw plays its effect again";
  // Leaves time for a late re-enabling to show before the button is checked.
  Seconds(1.0f);
  EXPECT_EQ(store->lbCount->Text(), "30/30");
  EXPECT_FALSE(store->btnBuyRand->IsEnabled()) << "nothing is left to draw";
}

TEST_F(StoreTest, WithAllThirtyFishTheRandomPurchaseDoesNothingAndRandomSelectMoves) {
  for (int id = 2; id <= 30; ++id) Player().AddMyFish(id);
  Player().SetCurrentFishId(1);
  Player().SetPoint(100000);
  Open();
  int pressed = 0;
  // Counts the presses, since a click that missed the button would also leave the points
  // unchanged.
  engine::Subscription counted = store->btnBuyRand->onClick.Connect([&pressed] { ++pressed; });
  Click(WidgetOf(*store->btnBuyRand));
  ASSERT_EQ(pressed, 1) << "the click reached the button";
  EXPECT_EQ(Player().Point(), 100000);
  Click(WidgetOf(*store->btnRandSelect));
  Rest();
  EXPECT_NE(Centred(), 1) << "another owned fish";
}

TEST_F(StoreTest, RandomSelectWithASingleFishDoesNothing) {
  Open();
  int pressed = 0;
  engine::Subscription counted = store->btnRandSelect->onClick.Connect([&pressed] { ++pressed; });
  Click(WidgetOf(*store->btnRandSelect));
  // Gives a wrongly started move time to end, so it would show in the centred fish.
  Rest();
  ASSERT_EQ(pressed, 1) << "the click reached the button";
  EXPECT_EQ(Centred(), 1);
}

TEST_F(StoreTest, ALockedFishCanBeBoughtAtItsOwnPriceAndIsTakenOnClose) {
  Open();
  Key(SDLK_RIGHT);  // fish 2, locked
  Rest();
  ASSERT_EQ(Centred(), 2);
  ASSERT_TRUE(store->btnBuy->GetGameObject().ActiveInHierarchy());
  EXPECT_FALSE(store->btnBuy->IsEnabled()) << "a new profile cannot pay 200";
  Player().SetPoint(250);
  // Stepping away and back centres the locked fish anew, now with 250 points, so the buy button is
  // judged against the new amount.
  Key(SDLK_LEFT);
  Key(SDLK_RIGHT);
  Rest();
  ASSERT_TRUE(store->btnBuy->IsEnabled());
  EXPECT_EQ(store->lbBuyPrice->Text(), "200");
  Click(WidgetOf(*store->btnBuy));
  // 250 points less the fish's own price of 200.
  EXPECT_EQ(Player().Point(), 50);
  EXPECT_TRUE(Player().IsMyFish(2));
  EXPECT_FALSE(store->btnBuy->GetGameObject().ActiveSelf()) << "nothing left to buy on this entry";
  EXPECT_EQ(store->lbCount->Text(), "2/30");
  EXPECT_EQ(Body(Player().GetFish(2)), reef::FishView::kOwnedBody);
  Close();
  // The carousel has not moved since the purchase, so buying alone must make fish 2 the one that
  // closing takes.
  EXPECT_EQ(Player().CurrentFishId(), 2);
}

TEST_F(StoreTest, TheCentredFishIsLitWhenOwnedDarkWhenLockedAndTurnsBackOnClose) {
  Open();
  engine::GameObject* first = Player().GetFish(1);
  ASSERT_NE(first, nullptr) << "the fish objects are loaded";
  EXPECT_TRUE(first->ActiveInHierarchy());
  EXPECT_EQ(Body(first), reef::FishView::kOwnedBody);
  // A drag on the fish view turns it.
  auto* drag = store->GetGameObject().GetComponentInChildren<reef::FishDrag>(true);
  ASSERT_NE(drag, nullptr);
  const SDL_Point p = PixelOf(*drag->GetGameObject().GetComponent<engine::UIWidget>());
  Drag(p, {p.x + 100, p.y}, 5);
  // A default quaternion stands for no turn, so being unequal to it shows that the drag reached
  // the fish.
  EXPECT_FALSE(first->GetTransform().LocalRotation() == engine::Quaternion{}) << "dragging turned the fish";
  Key(SDLK_RIGHT);
  Rest();
  EXPECT_FALSE(first->ActiveSelf()) << "the previous fish leaves the view";
  EXPECT_TRUE(first->GetTransform().LocalRotation() == engine::Quaternion{}) << "and its turn is undone";
  EXPECT_EQ(Body(Player().GetFish(2)), reef::FishView::kLockedBody);
  Close();
  // Fish 2 is locked, so closing falls back to fish 1, whose object was switched off when the
  // carousel left it and must be active again.
  EXPECT_TRUE(Player().GetFish(1)->ActiveSelf()) << "the selected fish is back for the run";
}

}  // namespace
