#pragma once
// Shared fixture of the rendering tests: a small offscreen software device, an engine with the
// render pipeline installed, and pixel reads of the last frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderSettings.h"

namespace rendertest {

struct Rgb {
  int r, g, b;
};

class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  void SetUp() override {
    engine::Random::Seed(1234);
    device = engine::RenderDevice::CreateOffscreen(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    eng = std::make_unique<engine::Engine>();
    pipeline = &engine::RenderPipeline::Install(*eng, *device);
  }
  void TearDown() override {
    if (snapshot_) SDL_FreeSurface(snapshot_);
    snapshot_ = nullptr;
    eng.reset();  // the engine (and its pipeline) before the device
    device.reset();
  }

  engine::Camera* AddCamera(engine::Vector3 at = {0, 0, -10}, engine::Color bg = {0, 0, 0, 1}) {
    engine::GameObject* o = eng->GetScene().CreateObject("Camera");
    o->GetTransform().SetLocalPosition(at);
    auto* cam = o->AddComponent<engine::Camera>();
    cam->SetBackgroundColor(bg);
    return cam;
  }
  // An unlit square facing the camera (-z), size x size, centred at `at`.
  engine::MeshRenderer* AddQuad(engine::Vector3 at, float size, engine::Color color) {
    engine::Shape s;
    s.kind = engine::ShapeKind::Box;
    s.size = {size, size, 0.01f};
    engine::GameObject* o = eng->GetScene().CreateObject("Quad");
    o->GetTransform().SetLocalPosition(at);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetShape(s);
    r->GetMaterial().color = color;
    r->GetMaterial().lit = false;
    return r;
  }
  void Frame() { eng->Frame(1.0 / 60); }

  // A pixel of the last frame (read back once per frame).
  Rgb Pixel(int x, int y) {
    if (!snapshot_ || snapshotFrame_ != engine::Time::FrameCount()) {
      if (snapshot_) SDL_FreeSurface(snapshot_);
      snapshot_ = device->ReadPixels();
      snapshotFrame_ = engine::Time::FrameCount();
    }
    EXPECT_NE(snapshot_, nullptr);
    if (!snapshot_) return {-1, -1, -1};
    const Uint8* p = static_cast<const Uint8*>(snapshot_->pixels) + y * snapshot_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<engine::RenderDevice> device;
  std::unique_ptr<engine::Engine> eng;
  engine::RenderPipeline* pipeline = nullptr;

 private:
  SDL_Surface* snapshot_ = nullptr;
  std::uint64_t snapshotFrame_ = 0;
};

inline int Channel(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

#define EXPECT_RGB_NEAR(actual, er, eg, eb, tol)      \
  do {                                                \
    ::rendertest::Rgb a_ = (actual);                  \
    EXPECT_NEAR(a_.r, (er), (tol)) << "red";          \
    EXPECT_NEAR(a_.g, (eg), (tol)) << "green";        \
    EXPECT_NEAR(a_.b, (eb), (tol)) << "blue";         \
  } while (0)

}  // namespace rendertest
