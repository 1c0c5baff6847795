#include <cmath>

#include "tests/engine/RenderFixture.h"

namespace {

using engine::Camera;
using engine::Color;
using engine::Vector3;
using rendertest::RenderFixture;

class CameraTest : public RenderFixture {};

TEST_F(CameraTest, ProjectsKnownPoints) {
  Camera* cam = AddCamera({0, 0, 0});
  cam->SetFieldOfView(90);  // at depth d the view spans ±d vertically and ±d*16/9 horizontally
  const float aspect = 320.0f / 180.0f;
  struct Case {
    Vector3 world;
    float x, y, depth;
  } cases[] = {
      {{0, 0, 5}, 160, 90, 5},                  // straight ahead: the centre
      {{0, 5, 5}, 160, 0, 5},                   // top edge at 45 degrees up
      {{0, -2, 2}, 160, 180, 2},                // bottom edge
      {{5 * aspect, 0, 5}, 320, 90, 5},         // right edge
      {{-aspect, 0.5f, 1}, 0, 45, 1},           // left edge, a quarter down
      {{0, 0, -3}, 160, 90, -3},                // behind: negative depth
  };
  for (const Case& c : cases) {
    Vector3 s = cam->WorldToScreenPoint(c.world, 320, 180);
    EXPECT_NEAR(s.x, c.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.y, c.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(s.z, c.depth, 1e-4f);
  }
}

TEST_F(CameraTest, ProjectionFollowsTheCameraTransformAndViewport) {
  Camera* cam = AddCamera({10, 2, 0});
  cam->SetFieldOfView(90);
  // Looking along +x (the course direction): world +x is depth, world -z is screen right.
  cam->GetTransform().SetLocalEulerAngles({0, 90, 0});
  Vector3 ahead = cam->WorldToScreenPoint({14, 2, 0}, 320, 180);
  EXPECT_NEAR(ahead.x, 160, 1e-3f);
  EXPECT_NEAR(ahead.y, 90, 1e-3f);
  EXPECT_NEAR(ahead.z, 4, 1e-4f);
  Vector3 right = cam->WorldToScreenPoint({14, 2, -1}, 320, 180);
  EXPECT_GT(right.x, 160);
  // The right half of the output as viewport: the centre moves to x = 240.
  cam->SetViewport({0.5f, 0, 0.5f, 1});
  Vector3 half = cam->WorldToScreenPoint({14, 2, 0}, 320, 180);
  EXPECT_NEAR(half.x, 240, 1e-3f);
  EXPECT_NEAR(half.y, 90, 1e-3f);
}

TEST_F(CameraTest, RenderedPointLandsWhereProjected) {
  Camera* cam = AddCamera({0, 0, -10});
  AddQuad({2, 1, 0}, 0.4f, {1, 0, 0, 1});
  Frame();
  Vector3 s = cam->WorldToScreenPoint({2, 1, 0}, kWidth, kHeight);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(s.x) + 12, static_cast<int>(s.y)), 0, 0, 0, 1);
}

TEST_F(CameraTest, ActiveCamerasRenderInDepthOrderAndMayKeepTheImage) {
  // Two cameras over one scene: the later (higher depth) one clears nothing and shows only
  // layer 3, so the first one's image stays around its quad.
  Camera* back = AddCamera({0, 0, -10}, {0, 0, 1, 1});
  back->SetDepth(-1);
  back->SetCullingMask(1u << 0);
  Camera* front = AddCamera({0, 0, -10}, {0, 1, 0, 1});
  front->SetDepth(5);
  front->SetClearFlags(Camera::ClearFlags::Nothing);
  front->SetCullingMask(1u << 3);
  engine::MeshRenderer* left = AddQuad({-3, 0, 0}, 2, {1, 0, 0, 1});
  engine::MeshRenderer* right = AddQuad({3, 0, 0}, 2, {1, 1, 1, 1});
  right->GetGameObject().SetLayer(3);
  Frame();
  Vector3 l = back->WorldToScreenPoint({-3, 0, 0}, kWidth, kHeight);
  Vector3 r = back->WorldToScreenPoint({3, 0, 0}, kWidth, kHeight);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(l.x), static_cast<int>(l.y)), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(r.x), static_cast<int>(r.y)), 255, 255, 255, 1);
  EXPECT_RGB_NEAR(Pixel(5, 5), 0, 0, 255, 1);  // the back camera's clear colour survives
  EXPECT_EQ(pipeline->LastStats().cameras, 2);

  // Clearing with a colour wipes what the back camera drew; then the order is swapped by depth.
  front->SetClearFlags(Camera::ClearFlags::SolidColor);
  Frame();
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(l.x), static_cast<int>(l.y)), 0, 255, 0, 1);
  front->SetDepth(-5);
  Frame();
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(l.x), static_cast<int>(l.y)), 255, 0, 0, 1);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(r.x), static_cast<int>(r.y)), 0, 0, 255, 1);
  (void)left;
}

TEST_F(CameraTest, InactiveOrDisabledCamerasDoNotRender) {
  Camera* a = AddCamera({0, 0, -10}, {1, 0, 0, 1});
  Camera* b = AddCamera({0, 0, -10}, {0, 1, 0, 1});
  b->SetDepth(1);
  b->GetGameObject().SetActive(false);
  Frame();
  EXPECT_RGB_NEAR(Pixel(10, 10), 255, 0, 0, 1);
  a->SetEnabled(false);
  Frame();
  EXPECT_RGB_NEAR(Pixel(10, 10), 0, 0, 0, 1);  // nothing renders: black
  EXPECT_EQ(pipeline->LastStats().cameras, 0);
  b->GetGameObject().SetActive(true);
  Frame();
  EXPECT_RGB_NEAR(Pixel(10, 10), 0, 255, 0, 1);
  EXPECT_EQ(Camera::Main(), b);
}

TEST_F(CameraTest, NearPlaneClipsInsteadOfDroppingTriangles) {
  // A floor running under and behind the camera still covers the bottom of the view.
  AddCamera({0, 1, 0}, {0, 0, 0, 1});
  engine::Shape floor;
  floor.kind = engine::ShapeKind::Plane;
  floor.size = {20, 0, 40};
  floor.segments = 1;
  floor.rings = 1;
  engine::GameObject* o = eng->GetScene().CreateObject("Floor");
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->SetShape(floor);
  r->GetMaterial().lit = false;
  r->GetMaterial().color = {1, 1, 0, 1};
  Frame();
  EXPECT_RGB_NEAR(Pixel(160, 175), 255, 255, 0, 1);
  EXPECT_RGB_NEAR(Pixel(5, 170), 255, 255, 0, 1);
  EXPECT_RGB_NEAR(Pixel(160, 20), 0, 0, 0, 1);  // above the horizon
}

}  // namespace
