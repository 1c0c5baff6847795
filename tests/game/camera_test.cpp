// Cameras: the follow during Playing at the offset measured at load time, the blur switched off
// before the first frame, and the lobby / game switch while the manager is active.
#include <gtest/gtest.h>

#include "GameTestKit.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "game/CameraController.h"
#include "game/CameraMng.h"

namespace {

using engine::Vector3;

class CameraTest : public gametest::GameTest {
 protected:
  // The rig is built inactive and activated once its child camera and blur are in place, so the
  // controller can find them when it wakes. Rig and first fish are placed so that the offset
  // between them is (-6.5, 1.3, 0) - (0, -0.2, 0) = (-6.5, 1.5, 0).
  void SetUp() override {
    GameTest::SetUp();
    auto* rig = eng.GetScene().CreateObject("CameraRig", nullptr, false);
    rig->GetTransform().SetPosition({-6.5f, 1.3f, 0});
    controller = rig->AddComponent<reef::CameraController>();
    auto* gameCam = eng.GetScene().CreateObject("CameraGame", &rig->GetTransform());
    gameCam->AddComponent<engine::Camera>();
    blur = gameCam->AddComponent<engine::BlurEffect>();
    rig->SetActive(true);
    fishA = eng.GetScene().CreateObject("FishA");
    fishA->GetTransform().SetPosition({0, -0.2f, 0});
    fishB = eng.GetScene().CreateObject("FishB");
  }
  reef::CameraController* controller = nullptr;
  engine::BlurEffect* blur = nullptr;
  engine::GameObject* fishA = nullptr;
  engine::GameObject* fishB = nullptr;
};

TEST_F(CameraTest, TheBlurIsOffBeforeTheFirstFrame) {
  // The effect starts enabled, so finding it off after one frame is the controller's doing.
  EXPECT_TRUE(blur->Enabled());
  Frames(1);
  EXPECT_EQ(controller->Blur(), blur);
  EXPECT_FALSE(blur->Enabled());
  controller->EnableBlur();
  EXPECT_TRUE(blur->Enabled());
}

TEST_F(CameraTest, FollowsOnlyWhilePlayingAtTheOffsetMeasuredAtLoad) {
  // The flag true measures the offset from the fish to the rig as they stand now; false, used
  // further down, changes the followed fish and keeps the offset already measured.
  controller->SetPlayer(&fishA->GetTransform(), true);
  EXPECT_EQ(controller->OriginalDistance(), (Vector3{-6.5f, 1.5f, 0}));
  // The store selects another fish: same offset.
  fishB->GetTransform().SetPosition({0, 2, 1});
  controller->SetPlayer(&fishB->GetTransform(), false);
  EXPECT_EQ(controller->OriginalDistance(), (Vector3{-6.5f, 1.5f, 0}));

  game->SetGameState(reef::eGameState::Prepare);
  Frames(5);
  EXPECT_EQ(controller->GetTransform().Position(), (Vector3{-6.5f, 1.3f, 0})) << "stands still outside Playing";

  game->SetGameState(reef::eGameState::Playing);
  // The second fish at (0, 2, 1) plus the offset (-6.5, 1.5, 0).
  const Vector3 target{-6.5f, 3.5f, 1};
  const float before = Vector3::Distance(controller->GetTransform().Position(), target);
  Frames(1);
  const float after = Vector3::Distance(controller->GetTransform().Position(), target);
  // A step covers a fixed share of the remaining distance, 0.1 per second times the frame time:
  // 0.1 / 60 is about 0.00167. The ratio of the distances is compared because it does not depend
  // on how far away the rig starts.
  EXPECT_NEAR(1 - after / before, 0.1f / 60, 1e-5f) << "about 0.17 % of the way per frame";
  // Such an approach slows down as it nears the target and never quite arrives. After 40 seconds
  // about e^-4, or 1.8 %, of the first 2.4 units is left, roughly 0.04 and so within the
  // tolerance.
  Frames(60 * 40);
  EXPECT_NEAR(Vector3::Distance(controller->GetTransform().Position(), target), 0, 0.1f);
}

TEST_F(CameraTest, AGrownFishIsFollowedFromFurtherBackAndHigher) {
  controller->SetPlayer(&fishA->GetTransform(), true);
  const Vector3 offset = controller->OriginalDistance();
  // Growth counts from scale 1. At 2 the offset is stretched once by backOff and the target lifted
  // by rise; at 3 the stretch is doubled, while the height is held at maxHeight.
  struct Case {
    float scale;
    Vector3 expected;  // the follow target
  } cases[] = {
      {1.0f, Vector3{0, -0.2f, 0} + offset},
      {2.0f, Vector3{0, -0.2f, 0} + offset * (1 + controller->backOff) + Vector3{0, controller->rise, 0}},
      {3.0f, {offset.x * (1 + 2 * controller->backOff), controller->maxHeight, 0}},  // below the surface
  };
  for (const Case& c : cases) {
    // Growth is applied to y and z while x stays 1, so the follow target must not take the fish's
    // size from x.
    fishA->GetTransform().SetLocalScale({1, c.scale, c.scale});
    const Vector3 t = controller->FollowTarget();
    EXPECT_NEAR(t.x, c.expected.x, 1e-4f) << "scale " << c.scale;
    EXPECT_NEAR(t.y, c.expected.y, 1e-4f) << "scale " << c.scale;
    EXPECT_NEAR(t.z, c.expected.z, 1e-4f) << "scale " << c.scale;
  }
}

TEST_F(CameraTest, TheNearFadeIsCutJustBehindTheFishWhileFollowing) {
  controller->fadeLayers = 1 << 3;
  controller->SetPlayer(&fishA->GetTransform(), true);
  auto* cam = controller->GetComponentInChildren<engine::Camera>(true);
  game->SetGameState(reef::eGameState::Playing);
  Frames(1);
  // Depth is measured along the camera's view after the frame has run, so it belongs to the same
  // camera position from which the controller set the fade.
  const float fishDepth = cam->WorldToViewSpace(fishA->GetTransform().Position()).z;
  EXPECT_EQ(cam->GetNearFade().layers, 1u << 3);
  // The fade starts passBehind nearer to the camera than the fish and ends within 0.1 of the
  // fish's own depth. Obstacles between the camera and the fish fade out, while those level with
  // it stay visible.
  EXPECT_NEAR(cam->GetNearFade().depth, fishDepth - controller->passBehind, 1e-4f);
  EXPECT_GT(cam->GetNearFade().depth + cam->GetNearFade().width, fishDepth - 0.1f)
      << "beside the fish an obstacle is all but fully shown";
  EXPECT_LT(cam->GetNearFade().depth + cam->GetNearFade().width, fishDepth + 0.1f);
}

class CameraMngTest : public gametest::GameTest {
 protected:
  // The manager's root is inactive until its three camera fields are filled, so it does not wake
  // with null cameras. The game and store cameras are switched off first, which leaves the lobby
  // view as the starting point.
  void SetUp() override {
    GameTest::SetUp();
    auto* root = eng.GetScene().CreateObject("Cameras", nullptr, false);
    mng = root->AddComponent<reef::CameraMng>();
    // Each pair holds the address of a manager field, so the assignment through cam fills that
    // field directly.
    for (auto [cam, name] : {std::pair{&mng->CameraLobby, "CameraLobby"}, {&mng->CameraGame, "CameraGame"},
                             {&mng->CameraStore, "CameraStore"}}) {
      auto* o = eng.GetScene().CreateObject(name, &root->GetTransform());
      *cam = o->AddComponent<engine::Camera>();
    }
    mng->CameraGame->GetGameObject().SetActive(false);
    mng->CameraStore->GetGameObject().SetActive(false);
    root->SetActive(true);
  }
  bool On(engine::Camera* c) const { return c->GetGameObject().ActiveSelf(); }
  reef::CameraMng* mng = nullptr;
};

TEST_F(CameraMngTest, SwitchesBetweenLobbyAndGameWithTheState) {
  mng->CameraGame->GetTransform().SetLocalPosition({1, 2, 3});
  // The events are static and are raised here directly; the manager reacts to them without the
  // game's own state having to change.
  reef::GameSystem::OnPlayingState.Raise();
  EXPECT_TRUE(On(mng->CameraGame));
  EXPECT_FALSE(On(mng->CameraLobby));
  // Entering Playing resets the local z to 0 and leaves x and y as they were.
  EXPECT_EQ(mng->CameraGame->GetTransform().LocalPosition(), (Vector3{1, 2, 0}));
  mng->CameraGame->GetTransform().SetLocalPosition({1, 2, 4});
  reef::GameSystem::OnPlayingState.Raise();  // a revive enters Playing again
  // The reset is repeated on every entry, even when the game camera is already on: z had been
  // moved to 4.
  EXPECT_EQ(mng->CameraGame->GetTransform().LocalPosition(), (Vector3{1, 2, 0}));
  reef::GameSystem::OnPrepareState.Raise();
  EXPECT_FALSE(On(mng->CameraGame));
  EXPECT_TRUE(On(mng->CameraLobby));
  EXPECT_FALSE(On(mng->CameraStore)) << "the store camera is the panels' business";
}

TEST_F(CameraMngTest, HearsNothingWhileItsObjectIsInactive) {
  // Deactivating the object ends its subscription and activating it restores it, so the event
  // raised in between is lost and not delivered later.
  mng->GetGameObject().SetActive(false);
  reef::GameSystem::OnPlayingState.Raise();
  EXPECT_FALSE(On(mng->CameraGame));
  mng->GetGameObject().SetActive(true);
  reef::GameSystem::OnPlayingState.Raise();
  EXPECT_TRUE(On(mng->CameraGame));
  // The singleton registration, unlike the subscription, outlasts a spell of being inactive.
  EXPECT_EQ(reef::CameraMng::I(), mng);
}

}  // namespace
