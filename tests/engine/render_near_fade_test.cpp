// The camera's near fade (objects of chosen layers fade out and are cut as they come near), a
// material's sort offset, and the probe of what is on top where and what the subject covers.
#include "tests/engine/RenderFixture.h"

namespace {

using engine::Camera;
using engine::Vector3;
using rendertest::RenderFixture;

class NearFadeTest : public RenderFixture {
 protected:
  // A red quad in front of a green one filling the view; the red one on layer 3.
  void SetUp() override {
    RenderFixture::SetUp();
    cam = AddCamera({0, 0, 0});
    cam->SetFieldOfView(90);
    back = AddQuad({0, 0, 20}, 60, {0, 1, 0, 1});
    front = AddQuad({0, 0, 0}, 2, {1, 0, 0, 1});
    front->GetGameObject().SetLayer(3);
  }
  void FrontAt(float depth) { front->GetTransform().SetLocalPosition({0, 0, depth}); }
  // An unlit blue box on the fading layer.
  engine::MeshRenderer* AddBox(Vector3 at, Vector3 size) {
    engine::Shape s;
    s.kind = engine::ShapeKind::Box;
    s.size = size;
    auto* box = eng->GetScene().CreateObject("Box");
    box->SetLayer(3);
    box->GetTransform().SetLocalPosition(at);
    auto* r = box->AddComponent<engine::MeshRenderer>();
    r->SetShape(s);
    r->GetMaterial().lit = false;
    r->GetMaterial().color = {0, 0, 1, 1};
    return r;
  }
  // What the probe finds, on a grid of 32 x 18 cells, with `subject` as its subject.
  engine::ViewProbe ProbeFor(const engine::MeshRenderer* subject) {
    engine::ViewProbe probe;
    probe.width = 32;
    probe.height = 18;
    pipeline->Probe(*cam, subject, probe);
    return probe;
  }
  Camera* cam = nullptr;
  engine::MeshRenderer* back = nullptr;
  engine::MeshRenderer* front = nullptr;
};

TEST_F(NearFadeTest, FadesOverItsWidthAndCutsNearerThanItsDepth) {
  cam->SetNearFade({1u << 3, 2.0f, 1.0f});
  struct Case {
    float depth;
    int red;  // expected red level at the centre (0: not drawn)
  } cases[] = {{4.0f, 255}, {2.5f, 128}, {2.25f, 64}, {1.5f, 0}, {0.5f, 0}};
  for (const Case& c : cases) {
    FrontAt(c.depth);
    Frame();
    const auto p = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(p.r, c.red, 6) << "at depth " << c.depth;
    EXPECT_NEAR(p.g, 255 - c.red, 6) << "what lies behind shows through, at depth " << c.depth;
  }
}

TEST_F(NearFadeTest, OnlyTheChosenLayersFade) {
  FrontAt(1.0f);
  cam->SetNearFade({1u << 4, 2.0f, 1.0f});
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 255, 0, 0, 1);
  cam->SetNearFade({0, 2.0f, 1.0f});
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 255, 0, 0, 1);
}

TEST_F(NearFadeTest, AMeshAcrossTheCutKeepsItsFarPart) {
  // A long bar from depth 1 to 5 seen from the side, cut at 3: only its far half is drawn.
  AddBox({1.0f, 0, 3.0f}, {0.5f, 0.5f, 4.0f});
  FrontAt(-5);  // out of the way
  cam->SetNearFade({1u << 3, 3.0f, 0.01f});
  Frame();
  const Vector3 nearEnd = cam->WorldToScreenPoint({1.0f, 0, 1.6f}, kWidth, kHeight);
  const Vector3 farEnd = cam->WorldToScreenPoint({1.0f, 0, 4.5f}, kWidth, kHeight);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(nearEnd.x), static_cast<int>(nearEnd.y)), 0, 255, 0, 1);
  EXPECT_RGB_NEAR(Pixel(static_cast<int>(farEnd.x), static_cast<int>(farEnd.y)), 0, 0, 255, 1);
}

TEST_F(NearFadeTest, ACutMeshShowsNoRimFromInside) {
  // A box around the cut, seen head on: its near half is gone, and looking into what is left the
  // eye meets only back faces. The body leaves those out; the outline is drawn from back faces,
  // so it filled the opening with its colour (a black blob where a passed rock met the camera).
  engine::MeshRenderer* r = AddBox({0, 0, 3.0f}, {1.0f, 1.0f, 2.0f});
  r->GetMaterial().outlineWidth = 0.1f;
  r->GetMaterial().outlineColor = {0, 0, 0, 1};
  FrontAt(-5);  // out of the way
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 0, 0, 255, 1);  // whole: its near face
  cam->SetNearFade({1u << 3, 3.0f, 0.01f});
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 0, 255, 0, 1);  // cut: what lies behind it
}

TEST_F(NearFadeTest, ADepthOffsetDrawsASurfaceOverWhatLiesJustInFront) {
  // A dark patch just behind the red quad would be hidden; sorted nearer it covers it.
  FrontAt(5.0f);
  auto* patch = AddQuad({0, 0, 5.2f}, 1, {0, 0, 1, 1});
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 255, 0, 0, 1);
  patch->GetMaterial().depthOffset = -1.0f;
  Frame();
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), 0, 0, 255, 1);
}

TEST_F(NearFadeTest, TheProbeTellsWhatIsOnTopAndWhereTheSubjectIs) {
  FrontAt(5.0f);
  engine::ViewProbe probe = ProbeFor(back);
  const size_t centre = probe.Cell(16, 9), corner = probe.Cell(8, 2);
  EXPECT_EQ(probe.top[centre], front);
  EXPECT_NEAR(probe.depth[centre], 5.0f, 0.1f);
  EXPECT_EQ(probe.alpha[centre], 255);
  EXPECT_EQ(probe.top[corner], back);
  EXPECT_EQ(probe.subject[centre], 1) << "the subject counts where it is covered too";
  // The faded part is as good as gone to the probe as well.
  cam->SetNearFade({1u << 3, 6.0f, 1.0f});
  pipeline->Probe(*cam, nullptr, probe);
  EXPECT_EQ(probe.top[centre], back);
  EXPECT_EQ(probe.subject[centre], 0);
}

TEST_F(NearFadeTest, TheProbeTellsWhatTheSubjectCoversAtItsTrueDepth) {
  // The red quad is the subject now: at the centre it covers the green one, at the corner it is
  // not there. A sort offset changes what is drawn over what, not the depth the probe reports.
  FrontAt(5.0f);
  front->GetMaterial().depthOffset = -2.0f;
  engine::ViewProbe probe = ProbeFor(front);
  const size_t centre = probe.Cell(16, 9), corner = probe.Cell(8, 2);
  EXPECT_EQ(probe.top[centre], front);
  EXPECT_NEAR(probe.depth[centre], 5.0f, 0.1f);
  EXPECT_EQ(probe.under[centre], back);
  EXPECT_NEAR(probe.underDepth[centre], 20.0f, 0.1f);
  EXPECT_EQ(probe.under[corner], nullptr);
  // Drawn over the subject instead, the green quad is on top and covered by nothing.
  back->GetMaterial().depthOffset = -30.0f;
  pipeline->Probe(*cam, front, probe);
  EXPECT_EQ(probe.top[centre], back);
  EXPECT_EQ(probe.under[centre], nullptr);
  EXPECT_EQ(probe.subject[centre], 1);
}

}  // namespace
