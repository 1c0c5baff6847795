// RunSight's contrast reading on a rendered frame: an obstacle against what lies behind it, read
// from its own pixels and the ring of pixels around it.
#include <gtest/gtest.h>

#include "app/RunSight.h"
#include "engine/physics/BoxCollider.h"
#include "tests/engine/RenderFixture.h"

namespace {

using engine::Vector3;
using rendertest::RenderFixture;

constexpr int kObstacleLayer = 3;

// Looking along +z at a grey wall; an obstacle (a light square with a volume) in front of it, and
// the fish, a lighter square nearer still, that can be moved beside the obstacle.
class RunSightContrastTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera = AddCamera({0, 0, 0});
    camera->SetFieldOfView(60);
    AddQuad({0, 0, 20}, 60, {0.25f, 0.25f, 0.25f, 1});
    obstacle = AddQuad({0, 0, 10}, 1.5f, {0.8f, 0.8f, 0.8f, 1});
    obstacle->GetGameObject().SetLayer(kObstacleLayer);
    obstacle->GetGameObject().AddComponent<engine::BoxCollider>();
    fish = AddQuad({0, -20, 5}, 0.6f, {1, 1, 1, 1});  // out of sight until placed
  }

  // The obstacle's contrast in the frame drawn now.
  float Reading() {
    Frame();
    sight.Look(*eng, *camera, fish, 0.1f, 0.1f, kObstacleLayer, 0.0);
    const SDL_Surface* picture = device->SoftwareSurface();
    EXPECT_NE(picture, nullptr);
    if (!picture) return 0;
    return sight.MeasureContrast(*picture, -1.0f, 1.0f, 2.0f).lowest;
  }

  engine::Camera* camera = nullptr;
  engine::MeshRenderer* obstacle = nullptr;
  engine::MeshRenderer* fish = nullptr;
  reef::app::RunSight sight;
};

TEST_F(RunSightContrastTest, TheFishInFrontIsNotWhatTheObstacleStandsAgainst) {
  const float alone = Reading();
  ASSERT_GT(alone, 3.0f) << "a light obstacle on a dark grey wall";
  // The fish swims just beside the obstacle, over the ring of pixels read around it.
  fish->GetTransform().SetLocalPosition({0.75f, 0.0f, 5});
  EXPECT_NEAR(Reading(), alone, 0.05f * alone);
}

TEST_F(RunSightContrastTest, ReadsTheObstacleAgainstTheMeanOfWhatSurroundsIt) {
  // Another light obstacle right beside it is no part of its surroundings either; the wall is.
  const float alone = Reading();
  engine::MeshRenderer* other = AddQuad({1.2f, 0, 10}, 1.0f, {1, 1, 1, 1});
  other->GetGameObject().SetLayer(kObstacleLayer);
  other->GetGameObject().AddComponent<engine::BoxCollider>();
  EXPECT_NEAR(Reading(), alone, 0.05f * alone);
  // A wall as light as the obstacle leaves it unreadable.
  obstacle->GetMaterial().color = {0.25f, 0.25f, 0.25f, 1};
  EXPECT_LT(Reading(), 1.2f);
}

}  // namespace
