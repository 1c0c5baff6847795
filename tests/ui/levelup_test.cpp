// The level-up panel in the whole game, as the level-up task uses it: shown, asked for the fish
// one frame later, closed by the player once the reveal has paid its points.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/gmTableSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "framework/gmUtility.h"
#include "player/eChallengeType.h"
#include "tests/support/BootedGame.h"
#include "framework/UICommand.h"
#include "ui/UILevelUp.h"
#include "ui/UIMenu.h"

namespace {

using reef::eUICmd;
using reef::UICommand;

// The tests read the panel's own widgets together with the player's state, so levelUp is looked up
// once the boot has reached the menu. If it is not found, the fatal assertion makes googletest
// skip the test body, and no test uses a null pointer.
class LevelUpTest : public reef::test::BootedGame {
 protected:
  LevelUpTest() : BootedGame(reef::test::WindowBoot()) {}
  void SetUp() override {
    BootedGame::SetUp();
    BootToMenu();
    levelUp = Panel<reef::UILevelUp>("_LevelUp");
    ASSERT_NE(levelUp, nullptr);
  }
  // What the level-up task does: the panel at once, the fish a frame later.
  void LevelUpTo(int level) {
    // The level goes in before the panel is shown, because the reward belongs to the level
    // reached: level 5 is expected to pay 250 and level 3 to pay 150.
    Player().SetLevel(level);
    reef::FrameWork::gUI->Command(UICommand("_LevelUp", eUICmd::Show, 0, 0));
    Frames(1);
    levelUp->GetRandomFish();
  }
  bool Shown() const { return levelUp->GetGameObject().ActiveInHierarchy(); }
  float MenuAlpha() const { return Panel<reef::UIMenu>("_Menu")->Panel()->Alpha(); }
  // The effect object's own active flag marks the reveal: on while it runs, off once it has ended
  // and the points are paid.
  bool FxRunning() const { return levelUp->randomFx->GetGameObject().ActiveSelf(); }
  engine::UIWidget& Widget(engine::UIButton* b) const { return *b->GetGameObject().GetComponent<engine::UIWidget>(); }
  reef::UILevelUp* levelUp = nullptr;
};

// Follows one level-up through its two phases. During the reveal the fish is already owned and
// selected but the buttons are off and the points unpaid; afterwards the points are in and OK
// closes the panel.
TEST_F(LevelUpTest, ReachingLevelFiveGrantsANewFishAndPays250WhenTheRevealEnds) {
  // A copy, because the grant changes the player's list and the new fish must be looked for in the
  // old one.
  const std::vector<int> ownedBefore(Player().MyFishList().begin(), Player().MyFishList().end());
  const int points = Player().Point();
  LevelUpTo(5);
  EXPECT_FLOAT_EQ(MenuAlpha(), 0) << "the menu's buttons would float over the fish view";
  EXPECT_EQ(levelUp->lbRewardPoint->Text(), "X 250");
  ASSERT_TRUE(FxRunning());
  EXPECT_FALSE(levelUp->btnOK->IsEnabled());
  EXPECT_FALSE(levelUp->btnClose->IsEnabled());
  const int fish = Player().CurrentFishId();
  EXPECT_EQ(std::count(ownedBefore.begin(), ownedBefore.end(), fish), 0) << "a fish not owned before";
  EXPECT_TRUE(Player().IsMyFish(fish));
  EXPECT_EQ(levelUp->lbFishName->Text(), reef::FrameWork::gTable->GetTable("fish")->ItemID2Value<std::string>(fish, "_Name"));
  Frames(10);
  EXPECT_EQ(Player().Point(), points) << "nothing is paid while the reveal runs";
  Click(Widget(levelUp->btnOK));
  EXPECT_TRUE(Shown()) << "the buttons wait for the reveal";
  // 600 frames is only a ceiling, so the test does not depend on the exact length of the effect.
  ASSERT_TRUE(StepUntil([&] { return !FxRunning(); }, 600));
  EXPECT_EQ(Player().Point(), points + 250);
  EXPECT_TRUE(levelUp->btnOK->IsEnabled());
  Click(Widget(levelUp->btnOK));
  ASSERT_TRUE(StepUntil([&] { return !Shown(); }, 60));
  EXPECT_FLOAT_EQ(MenuAlpha(), 1) << "the menu comes back";
  EXPECT_EQ(Player().CurrentFishId(), fish) << "the prize stays the selected fish in play";
}

TEST_F(LevelUpTest, ARevealWithoutParticlesEndsOneFrameAfterItStarted) {
  // The panel is still hidden here, so the search passes true to take in inactive objects as well.
  for (engine::ParticleSystem* p : levelUp->GetGameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
    engine::Destroy(p);
  Frames(1);
  const int points = Player().Point();
  // The helper runs its one frame before it asks for the fish. No frame has passed since the
  // reveal began, which is why it still counts as running and unpaid until the next one.
  LevelUpTo(3);
  EXPECT_TRUE(FxRunning());
  EXPECT_EQ(Player().Point(), points);
  Frames(1);
  EXPECT_FALSE(FxRunning());
  EXPECT_EQ(Player().Point(), points + 150);
  EXPECT_TRUE(levelUp->btnClose->IsEnabled());
}

TEST_F(LevelUpTest, ANewFishChallengeCountsTheFishAndEscapeClosesOnceTheButtonsAreOn) {
  // The challenge must be set before the level-up, since granting the fish is what moves its count
  // from 0 to 1.
  Player().challengeType = static_cast<int>(reef::eChallengeType::NewFish);
  Player().challengeCurValue = 0;
  LevelUpTo(2);
  EXPECT_EQ(Player().challengeCurValue, 1);
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Shown()) << "Escape waits for the reveal too";
  ASSERT_TRUE(StepUntil([&] { return !FxRunning(); }, 600));
  Key(SDLK_ESCAPE);
  ASSERT_TRUE(StepUntil([&] { return !Shown(); }, 60));
}

TEST_F(LevelUpTest, DraggingTheFishViewTurnsThePrizeAndClosingSetsItStraight) {
  LevelUpTo(2);
  Frames(1);
  engine::GameObject* fish = Player().GetPlayer();
  ASSERT_NE(fish, nullptr);
  auto* area = reef::gmUtility::GetComponentInChildren<engine::UIWidget>(&levelUp->GetGameObject(), "DragArea", true);
  ASSERT_NE(area, nullptr);
  const engine::Quaternion before = fish->GetTransform().Rotation();
  SDL_Point p = PixelOf(*area);
  Drag(p, {p.x + 60, p.y}, 1);
  // Turning the X axis by the rotation shows the kind of turn: about the vertical, its y stays and
  // its z changes. From a straight fish, a z change of 0.05 is a turn of about 3 degrees.
  const engine::Vector3 turned = fish->GetTransform().Rotation() * engine::Vector3{1, 0, 0};
  const engine::Vector3 was = before * engine::Vector3{1, 0, 0};
  EXPECT_NEAR(turned.y, was.y, 1e-4f) << "about the vertical axis only";
  EXPECT_GT(std::abs(turned.z - was.z), 0.05f) << "the fish turned";
  ASSERT_TRUE(StepUntil([&] { return levelUp->btnOK->IsEnabled(); }, 600));
  Click(Widget(levelUp->btnOK));
  // The local X axis maps onto itself only when no turn is left; an x within 0.0001 of 1 allows
  // less than one degree.
  const engine::Vector3 after = fish->GetTransform().LocalRotation() * engine::Vector3{1, 0, 0};
  EXPECT_NEAR(after.x, 1, 1e-4f) << "closing sets the fish straight again";
}

}  // namespace
