// A material's rims around a silhouette: the outline, and an outer outline outside it (a
// two-tone rim), read across the edge of a ball in front of a grey wall.
#include "tests/engine/RenderFixture.h"

namespace {

using rendertest::RenderFixture;

class OutlineTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    cam = AddCamera({0, 0, 0});
    cam->SetFieldOfView(60);
    AddQuad({0, 0, 30}, 100, {0.5f, 0.5f, 0.5f, 1});
    engine::Shape s;
    s.kind = engine::ShapeKind::Ellipsoid;
    s.size = {2, 2, 2};
    s.segments = 48;
    s.rings = 24;
    engine::GameObject* o = eng->GetScene().CreateObject("Ball");
    o->GetTransform().SetLocalPosition({0, 0, 5});
    ball = o->AddComponent<engine::MeshRenderer>();
    ball->SetShape(s);
    ball->GetMaterial().lit = false;
    ball->GetMaterial().color = {1, 0, 0, 1};
  }
  // The pixel `x` world units right of the ball's centre (on the plane through its silhouette).
  rendertest::Rgb At(float x) {
    const engine::Vector3 p = cam->WorldToScreenPoint({x, 0, 4.8f}, kWidth, kHeight);
    return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  engine::Camera* cam = nullptr;
  engine::MeshRenderer* ball = nullptr;
};

TEST_F(OutlineTest, AnOuterOutlineShowsOutsideTheOutline) {
  engine::Material& m = ball->GetMaterial();
  m.outlineWidth = 0.3f;
  m.outlineColor = {0, 0, 0, 1};
  m.outerOutlineWidth = 0.6f;
  m.outerOutlineColor = {1, 1, 1, 1};
  Frame();
  struct Case {
    float x;
    rendertest::Rgb expected;
    const char* what;
  } cases[] = {{0.6f, {255, 0, 0}, "the ball"},
               {1.12f, {0, 0, 0}, "the outline"},
               {1.42f, {255, 255, 255}, "the outer outline"},
               {1.9f, {128, 128, 128}, "the wall"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_RGB_NEAR(At(c.x), c.expected.r, c.expected.g, c.expected.b, 2);
  }
}

TEST_F(OutlineTest, AnOuterOutlineNoWiderThanTheOutlineIsNotDrawn) {
  engine::Material& m = ball->GetMaterial();
  m.outlineWidth = 0.3f;
  m.outlineColor = {0, 0, 0, 1};
  m.outerOutlineWidth = 0.3f;
  m.outerOutlineColor = {1, 1, 1, 1};
  Frame();
  EXPECT_RGB_NEAR(At(1.12f), 0, 0, 0, 2);         // the outline
  EXPECT_RGB_NEAR(At(1.42f), 128, 128, 128, 2);  // the wall
  // Without an outline, the outer one alone is the rim.
  m.outlineWidth = 0;
  Frame();
  EXPECT_RGB_NEAR(At(1.12f), 255, 255, 255, 2);
}

}  // namespace
