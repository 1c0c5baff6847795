// Steering: drags become a remaining distance covered with the dampened glide, yaw from the
// remaining z, and nothing outside Playing.
#include <gtest/gtest.h>

#include <cmath>

#include "GameTestKit.h"
#include "game/MyManualTranslate2D.h"

namespace {

using engine::Vector2;
using engine::Vector3;

class SteeringTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto* go = eng.GetScene().CreateObject("Fish");
    steer = go->AddComponent<reef::MyManualTranslate2D>();
    // Horizontal drags act along -z and vertical ones along +y. The direction's 0.1 times the
    // multiplier's 0.16 gives 0.016 units per pixel, so 62.5 px make one unit.
    steer->SetDirectionA({0, 0, -0.1f});
    steer->SetDirectionB({0, 0.1f, 0});
    steer->SetMultiplier(0.16f);
    game->SetGameState(reef::eGameState::Playing);
  }
  Vector3 At() const { return steer->GetTransform().LocalPosition(); }
  float Yaw() const {
    float y = steer->GetTransform().EulerAngles().y;
    // Angles come back as 0 to 360; this folds them to a signed yaw, so 350 becomes -10.
    return y > 180 ? y - 360 : y;
  }
  reef::MyManualTranslate2D* steer = nullptr;
};

TEST_F(SteeringTest, ADragGlidesInAtTheDampenedRate) {
  // 62.5 px up at 0.016 units per px: one unit up, covered as 1 - e^(-10 t).
  steer->Translate({0, 62.5f});
  EXPECT_EQ(At(), Vector3{}) << "nothing moves at once";
  Frames(1);  // the frame's steering joins the remaining distance, then the glide begins
  EXPECT_NEAR(At().y + steer->RemainingDelta().y, 1.0f, 1e-5f);
  EXPECT_NEAR(At().y, 1 - std::exp(-10.0f / 60), 1e-4f);
  EXPECT_NEAR(At().y, 0.15f, 0.01f);
  Frames(5);  // 0.1 s
  EXPECT_NEAR(At().y, 0.63f, 0.01f);
  Frames(24);  // 0.5 s
  EXPECT_NEAR(At().y, 1.0f, 0.01f);
  EXPECT_NEAR(Yaw(), 0, 1e-3f) << "directions in x-y never yaw";
}

TEST_F(SteeringTest, TheGlideIsTheSameAtAnyFrameRate) {
  steer->Translate({0, 62.5f});
  // Three steps of 1/30 s and the twelve of 1/120 s below both make 0.1 s, so the two distances
  // are comparable.
  for (int i = 0; i < 3; ++i) driver->Step(1.0 / 30);
  const float at30 = At().y;
  game->SetGameState(reef::eGameState::Prepare);  // clears what is left
  Frames(1);
  game->SetGameState(reef::eGameState::Playing);
  // Leaving Playing drops the remaining distance but does not move the object back, so the
  // position is reset by hand.
  steer->GetTransform().SetLocalPosition({});
  steer->Translate({0, 62.5f});
  for (int i = 0; i < 12; ++i) driver->Step(1.0 / 120);
  EXPECT_NEAR(At().y, at30, 1e-3f);
  EXPECT_NEAR(at30, 1 - std::exp(-1.0f), 1e-3f);
}

TEST_F(SteeringTest, SidewaysMovementYawsTowardsItsWay) {
  steer->Turning = 1200;
  steer->Translate({-62.5f, 0});  // drag left: towards +z
  Frames(1);
  const float remaining = steer->RemainingDelta().z;
  EXPECT_GT(remaining, 0);
  // After one frame e^(-1/6), about 0.85, of the unit remains, which gives a yaw of about -17
  // degrees. The yaw shrinks with the remaining distance.
  EXPECT_NEAR(Yaw(), -(remaining * 1200 / 60), 0.01f);
  Frames(60);
  EXPECT_NEAR(Yaw(), 0, 0.05f) << "straight again once the distance is covered";
}

TEST_F(SteeringTest, NegativeDampeningMovesTheWholeWayInTheNextFrame) {
  steer->Dampening = -1;
  steer->Translate({0, 62.5f});
  Frames(1);
  EXPECT_NEAR(At().y, 1.0f, 1e-5f);
}

TEST_F(SteeringTest, DoublingTheSensitivityDoublesTheDistance) {
  steer->Translate({0, 20});
  Frames(60);
  const float single = At().y;
  // 20 px at 0.016 units per px, glided in within the second: a drag that moved nothing would
  // double nothing just as well.
  ASSERT_NEAR(single, 20 * 0.016f, 1e-3f);
  steer->GetTransform().SetLocalPosition({});
  steer->SetMultiplier(0.32f);
  steer->Translate({0, 20});
  Frames(60);
  EXPECT_NEAR(At().y, 2 * single, 1e-4f);
}

TEST_F(SteeringTest, OutsidePlayingDragsAreDroppedAndTheRestCleared) {
  steer->Translate({0, 62.5f});
  Frames(1);
  const Vector3 stopped = At();
  // In Playing the drag moved the fish part of the way and the rest is still to come: what
  // follows checks that leaving Playing drops it, not that steering moves nothing.
  ASSERT_GT(stopped.y, 0.0f);
  ASSERT_GT(steer->RemainingDelta().y, 0.0f);
  game->SetGameState(reef::eGameState::GameOver);
  Frames(1);
  EXPECT_EQ(steer->RemainingDelta(), Vector3{});
  EXPECT_EQ(At(), stopped);
  for (reef::eGameState s : {reef::eGameState::Prepare, reef::eGameState::GameOver, reef::eGameState::Loading}) {
    game->SetGameState(s);
    steer->Translate({0, 62.5f});
    EXPECT_EQ(steer->RemainingDelta(), Vector3{});
    Frames(2);
    EXPECT_EQ(At(), stopped);
  }
}

}  // namespace
