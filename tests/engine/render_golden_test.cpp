// The whole pipeline against a committed image, plus the blur effect and on-screen text.
// REEF_UPDATE_GOLDEN=1 rewrites the golden image from the current output.
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/render/Animator.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Gui.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "tests/engine/RenderFixture.h"
#include "tests/support/GoldenImage.h"

namespace {

using engine::Color;
using engine::Shape;
using engine::ShapeKind;
using engine::Vector3;
using rendertest::RenderFixture;

// Draws one fixed line of text from OnGUI, so text appears in a frame without any test code
// calling Gui. Tests may move the rectangle before the frame; the pale yellow stands out against
// the black clear that the text tests use.
class Caption : public engine::Behaviour {
  ENGINE_COMPONENT(Caption)
 public:
  engine::Rect rect{8, 8, 200, 30};
  void OnGUI() override { engine::Gui::Label(rect, "Reef 42", {18, Color{1, 1, 0.6f, 1}}); }
};

// Sets only the common fields. Segments, rings, angle and texture scale keep the Shape defaults
// unless the caller changes them afterwards.
Shape Part(ShapeKind kind, Vector3 size, Color color, Vector3 offset = {}, Vector3 rotation = {}) {
  Shape s;
  s.kind = kind;
  s.size = size;
  s.color = color;
  s.offset = offset;
  s.rotation = rotation;
  return s;
}

class GoldenTest : public RenderFixture {
 protected:
  // Puts fog, light, a texture, several shape kinds, a see-through box, particles and text into
  // one view. Every value here shapes the golden image, so changing one means rewriting that
  // image.
  void BuildScene() {
    using engine::RenderSettings;
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0.1f, 0.3f, 0.45f, 1});
    RenderSettings::SetFogStartDistance(4);
    RenderSettings::SetFogEndDistance(30);
    RenderSettings::SetAmbientLight({0.4f, 0.45f, 0.5f, 1});
    RenderSettings::SetLightColor({0.7f, 0.65f, 0.6f, 1});
    RenderSettings::SetLightDirection({0.3f, -1, 0.4f});
    // The fog colour must be set before this line reads it. Clearing with it lets distant surfaces
    // fade into the background without an edge. The yaw of 90 looks along +x, so an object's x
    // position sets its depth.
    camera = AddCamera({-6, 1.5f, 0}, RenderSettings::FogColor());
    camera->GetTransform().SetLocalEulerAngles({10, 90, 0});

    Shape ground = Part(ShapeKind::Plane, {40, 0, 16}, {0.9f, 0.85f, 0.7f});
    // 20 by 8 cells over 40 by 16 units makes each cell 2 by 2. Light and fog are worked out at
    // the corners, so smaller cells follow their gradients more closely.
    ground.segments = 20;
    ground.rings = 8;
    ground.uvScale = {10, 4};
    auto* g = Add("Ground", ground, {14, -2, 0});
    g->GetMaterial().mainTexture = engine::Texture::Caustics(32, {0.5f, 0.55f, 0.5f}, {1, 1, 0.9f}, 3);
    g->GetMaterial().SetTextureOffset("_MainTex", {0.3f, 0});

    Shape fish;
    fish.kind = ShapeKind::Composite;
    // The body reaches back to x = -0.6. The tail cone, 0.5 high and laid along x around -0.75,
    // covers -1.0 to -0.5, so the two overlap by 0.1 and leave no gap.
    fish.parts = {Part(ShapeKind::Ellipsoid, {1.2f, 0.6f, 0.5f}, {1, 0.55f, 0.15f}),
                  Part(ShapeKind::Cone, {0.5f, 0.5f, 0.1f}, {1, 0.8f, 0.3f}, {-0.75f, 0, 0}, {0, 0, -90})};
    Add("Fish", fish, {0, 0, 0.3f});
    Add("Rock", Part(ShapeKind::Box, {1.2f, 1.2f, 1.2f}, {0.5f, 0.5f, 0.55f}, {}, {20, 30, 0}), {6, -1.3f, -2});
    Add("Post", Part(ShapeKind::Cylinder, {0.4f, 3, 0.4f}, {0.3f, 0.7f, 0.4f}), {10, -0.5f, 2.5f});
    Add("Jellyfish", Part(ShapeKind::Ellipsoid, {1.4f, 0.9f, 1.4f}, {1, 0.5f, 0.8f}), {14, 1, -1.5f});
    Shape scallop = Part(ShapeKind::Fan, {1, 0.8f, 0}, {1, 0.8f, 0.35f}, {}, {0, 90, 0});
    scallop.angle = 150;
    Add("Scallop", scallop, {4, -0.5f, 1.2f});
    auto* glass = Add("Glass", Part(ShapeKind::Box, {1, 1, 1}, {0.6f, 0.9f, 1.0f}), {3, 0.8f, -1.2f});
    glass->GetMaterial().color.a = 0.5f;

    engine::GameObject* vent = eng->GetScene().CreateObject("Bubbles");
    vent->GetTransform().SetLocalPosition({5, -1, 0});
    auto* ps = vent->AddComponent<engine::ParticleSystem>();
    ps->bursts = {{0, 12}};
    // A fixed seed keeps the bubbles the same from run to run, as the golden comparison needs. The
    // 5 second lifetime far outlasts the run, so none dies before the picture, and equal start and
    // end colours rule out fading.
    ps->randomSeed = 99;
    ps->startSpeed = 1.5f;
    ps->startLifetime = 5;
    ps->startColor = {1, 1, 1, 0.8f};
    ps->endColor = {1, 1, 1, 0.8f};
    eng->GetScene().CreateObject("Caption")->AddComponent<Caption>();
  }
  engine::MeshRenderer* Add(const char* name, const Shape& shape, Vector3 at) {
    engine::GameObject* o = eng->GetScene().CreateObject(name);
    o->GetTransform().SetLocalPosition(at);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetShape(shape);
    return r;
  }
  engine::Camera* camera = nullptr;
};

TEST_F(GoldenTest, FixedSceneMatchesTheGoldenImage) {
  BuildScene();
  engine::HeadlessDriver driver(*eng, 1.0 / 60);
  // Ten fixed steps of 1/60 s, about 0.17 s, so the particles have moved by the same amount in
  // every run.
  driver.Run(10);
  // Fails on a nearly empty frame, even when the golden image is being rewritten from it.
  EXPECT_GT(pipeline->LastStats().triangles, 300);

  SDL_Surface* frame = device->ReadPixels();
  // Small tolerance: a few levels per channel, on a small share of the pixels.
  reef::test::ExpectMatchesGolden(frame, "tests/engine/golden/render_scene.png", {.channel = 3, .share = 0.005});
  SDL_FreeSurface(frame);
}

TEST_F(GoldenTest, ScreenshotIsTheFrameAsPng) {
  BuildScene();
  eng->Frame(1.0 / 60);
  std::string path = std::filesystem::temp_directory_path() / "render_shot_test.png";
  ASSERT_TRUE(device->SaveScreenshot(path));
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, kWidth);
  EXPECT_EQ(s->h, kHeight);
  SDL_FreeSurface(s);
  std::filesystem::remove(path);
  // The second save is meant to fail, as its directory does not exist. Capturing starts before it,
  // and the captured text is read before capturing stops.
  engine::Log::StartCapture();
  EXPECT_FALSE(device->SaveScreenshot("/nonexistent-dir/shot.png"));
  EXPECT_TRUE(engine::Log::CapturedContains("cannot write the screenshot"));
  engine::Log::StopCapture();
}

class BlurTest : public RenderFixture {
 protected:
  // The largest step between neighbouring pixels along the middle row.
  int Sharpness() {
    // A hard black to white edge is one step of 255. Blur spreads the same change over several
    // pixels, so the largest single step shrinks. One row is enough because the test's square
    // crosses the middle.
    int worst = 0;
    Rgb prev = Pixel(0, kHeight / 2);
    for (int x = 1; x < kWidth; ++x) {
      Rgb p = Pixel(x, kHeight / 2);
      worst = std::max({worst, std::abs(p.r - prev.r), std::abs(p.g - prev.g), std::abs(p.b - prev.b)});
      prev = p;
    }
    return worst;
  }
  using Rgb = rendertest::Rgb;
};

TEST_F(BlurTest, EnabledBlurSoftensOnlyItsCamerasImage) {
  engine::Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0, 1});
  AddQuad({0, 0, 0}, 4, {1, 1, 1, 1});
  auto* blur = cam->GetGameObject().AddComponent<engine::BlurEffect>();
  blur->SetEnabled(false);
  Frame();
  int sharp = Sharpness();
  EXPECT_GE(sharp, 250);
  Rgb centre = Pixel(kWidth / 2, kHeight / 2);

  blur->SetEnabled(true);
  Frame();
  EXPECT_LT(Sharpness(), sharp / 3);
  Rgb blurredCentre = Pixel(kWidth / 2, kHeight / 2);
  EXPECT_GT(blurredCentre.r, 150);  // still the same picture, only softer
  EXPECT_RGB_NEAR(Pixel(2, 2), 0, 0, 0, 2);

  blur->SetEnabled(false);
  Frame();
  // The third frame must match the first exactly, with tolerance 0, so the blur may leave nothing
  // behind once it is off.
  EXPECT_EQ(Sharpness(), sharp);
  EXPECT_RGB_NEAR(Pixel(kWidth / 2, kHeight / 2), centre.r, centre.g, centre.b, 0);
}

class TextTest : public RenderFixture {};

TEST_F(TextTest, LabelDrawsInsideItsRectangle) {
  AddCamera({0, 0, -10}, {0, 0, 0, 1});
  auto* caption = eng->GetScene().CreateObject("Caption")->AddComponent<Caption>();
  caption->rect = {100, 60, 120, 40};
  Frame();
  int lit = 0, outside = 0;
  for (int y = 0; y < kHeight; y += 1)
    for (int x = 0; x < kWidth; x += 1) {
      rendertest::Rgb p = Pixel(x, y);
      // The camera clears to black and the scene has no meshes, so any pixel whose channels add up
      // to more than 120 comes from the text.
      bool on = p.r + p.g + p.b > 120;
      bool in = x >= 100 && x < 220 && y >= 60 && y < 100;
      if (on && in) ++lit;
      if (on && !in) ++outside;
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(outside, 0);
  engine::Vector2 size = engine::Gui::MeasureText("Reef 42", 18);
  EXPECT_GT(size.x, 30);
  EXPECT_GT(size.y, 10);
}

TEST_F(TextTest, MissingFontIsOneErrorAndNoText) {
  engine::Settings::Get().Set("render.font", "/nonexistent/font.ttf");
  // Shutdown makes the next label load its font again, from the path just set. The same pair of
  // calls at the end puts the default font back for later tests.
  engine::Gui::Shutdown();
  AddCamera({0, 0, -10}, {0, 0, 0, 1});
  eng->GetScene().CreateObject("Caption")->AddComponent<Caption>();
  engine::Log::StartCapture();
  Frame();
  Frame();
  int errors = 0;
  for (const auto& line : engine::Log::Captured())
    if (line.text.find("cannot open the font") != std::string::npos) ++errors;
  engine::Log::StopCapture();
  // Two frames but one error: the failed load has to be remembered, not tried and logged again on
  // each draw.
  EXPECT_EQ(errors, 1);
  EXPECT_RGB_NEAR(Pixel(20, 15), 0, 0, 0, 0);
  engine::Settings::Get().Set("render.font", engine::Gui::DefaultFontPath());
  engine::Gui::Shutdown();
}

// A font that is a FIFO (or any file that is not a regular one) is refused by name at once, instead
// of hanging the game in open().
TEST_F(TextTest, AFontThatIsAFifoIsOneErrorNamingItAndNoHang) {
  // The process id keeps test runs going on at the same time apart, since mkfifo fails if the path
  // already exists. Nothing opens the write end, so a blocking open for reading would never
  // return.
  const std::filesystem::path fifo =
      std::filesystem::temp_directory_path() / ("reef-font-" + std::to_string(::getpid()) + ".ttf");
  // This assertion leaves the test on failure, so it comes before the font setting is changed. The
  // later check is an EXPECT, which lets the cleanup below run either way.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  engine::Settings::Get().Set("render.font", fifo.string());
  engine::Gui::Shutdown();
  AddCamera({0, 0, -10}, {0, 0, 0, 1});
  eng->GetScene().CreateObject("Caption")->AddComponent<Caption>();
  engine::Log::StartCapture();
  Frame();
  const bool named = engine::Log::CapturedContains(fifo.string() + " is not a regular file");
  engine::Log::StopCapture();
  EXPECT_TRUE(named);
  std::filesystem::remove(fifo);
  engine::Settings::Get().Set("render.font", engine::Gui::DefaultFontPath());
  engine::Gui::Shutdown();
}

}  // namespace
