// A course-like scene: 300 meshes of about 60 triangles spread along the course, a textured
// seabed, fog, and three cameras of which one is active, rendered at 1280x720 by the software
// renderer. Reports the CPU preparation (transform, light, fog, clip, sort) and the whole frame
// in milliseconds and as a share of the 16.7 ms budget of 60 frames per second, and heap
// allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/support/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

// Owns everything a frame needs. Members are initialised in declaration order, and the pipeline's
// initialiser dereferences device and eng, so it has to stay below both.
struct CourseScene {
  std::unique_ptr<engine::RenderDevice> device = engine::RenderDevice::CreateOffscreen(1280, 720);
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
  engine::RenderPipeline pipeline{*device, eng->Rendering()};
  engine::Camera* game = nullptr;

  CourseScene() {
    using engine::RenderSettings;
    eng->Rendering().SetDevice(device.get());
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0.08f, 0.33f, 0.47f, 1});
    RenderSettings::SetFogStartDistance(6);
    RenderSettings::SetFogEndDistance(48);
    // Seeding before the obstacles are placed gives the same layout, and so comparable numbers, in
    // each run.
    engine::Random::Seed(42);
    engine::Scene& scene = eng->GetScene();
    const char* names[] = {"CameraLobby", "CameraGame", "CameraStore"};
    for (int i = 0; i < 3; ++i) {
      // Just CameraGame (i == 1) starts active; game keeps it for BM_RenderPrepare, which passes
      // its camera to Prepare directly.
      engine::GameObject* o = scene.CreateObject(names[i], nullptr, i == 1);
      o->GetTransform().SetLocalPosition({-6, 1.5f, 0});
      o->GetTransform().SetLocalEulerAngles({10, 90, 0});
      auto* cam = o->AddComponent<engine::Camera>();
      // The cameras stand at x = -6 and obstacles reach x = 60, about 66 units away, so the far
      // plane at 80 does not cut them off. Fog ends at 48, inside that range.
      cam->SetFarClipPlane(80);
      // Using the fog colour as background lets fully fogged meshes blend into it.
      cam->SetBackgroundColor(RenderSettings::FogColor());
      if (i == 1) game = cam;
    }
    engine::Shape ground;
    ground.kind = engine::ShapeKind::Plane;
    ground.size = {90, 0, 36};
    ground.segments = 45;
    ground.rings = 14;
    // 90 / 22.5 and 36 / 9 are both 4, so the texture keeps the same proportion along both sides
    // of the ground.
    ground.uvScale = {22.5f, 9};
    engine::GameObject* g = scene.CreateObject("Ground");
    g->GetTransform().SetLocalPosition({36, -3, 0});
    auto* gr = g->AddComponent<engine::MeshRenderer>();
    gr->SetShape(ground);
    gr->GetMaterial().mainTexture = engine::Texture::Caustics(128, {0.55f, 0.62f, 0.6f}, {0.95f, 1, 0.9f});

    // 300 obstacles of about 60 triangles (ellipsoids of 8 x 5), spread over 60 units of course.
    engine::Shape body;
    body.kind = engine::ShapeKind::Ellipsoid;
    body.size = {1.2f, 0.8f, 0.9f};
    body.segments = 8;
    body.rings = 5;
    // Built once and given to all 300 renderers, which differ in position, rotation and colour.
    auto mesh = engine::BuildMesh(body);
    for (int i = 0; i < 300; ++i) {
      engine::GameObject* o = scene.CreateObject("Obstacle");
      // Braced initialisers are evaluated left to right, so the random draws are taken in a fixed
      // order and the seed fully determines the layout.
      o->GetTransform().SetLocalPosition({engine::Random::Range(0.0f, 60.0f), engine::Random::Range(-2.5f, 2.5f),
                                          engine::Random::Range(-4.0f, 4.0f)});
      o->GetTransform().SetLocalEulerAngles({0, engine::Random::Range(0.0f, 360.0f), 0});
      auto* r = o->AddComponent<engine::MeshRenderer>();
      r->SetMesh(mesh);
      r->GetMaterial().color = {engine::Random::Range(0.4f, 1.0f), engine::Random::Range(0.4f, 1.0f), 0.6f, 1};
    }
    for (int i = 0; i < 3; ++i) pipeline.RenderCameras();  // warm: buffers grow, textures made
  }
  // Destroys the engine while the pipeline and device still exist. Left to reverse member order,
  // the pipeline would go first.
  ~CourseScene() { eng.reset(); }
};

// Must run after the timed loop, when the iteration count is final. For example, 0.5 s over 100
// iterations gives ms = 5 and a budget_ratio of 0.3.
void Report(benchmark::State& state, double seconds, std::uint64_t allocations) {
  double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["budget_ratio"] = ms / kBudgetMs;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_RenderPrepare(benchmark::State& state) {
  engine::Log::SetConsole(false);
  CourseScene scene;
  // Read after the scene is built and warmed, so its set-up allocations are left out.
  std::uint64_t before = bench::AllocationCount();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.pipeline.Prepare(*scene.game, 1280, 720);
    // Makes the compiler treat memory as observed, so the frame's writes cannot be optimised away.
    benchmark::ClobberMemory();
  }
  // Measured by hand because the counters need the elapsed time inside the function; the
  // difference in allocations is also taken before Report adds its counters.
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  Report(state, elapsed.count(), bench::AllocationCount() - before);
  state.counters["triangles"] = scene.pipeline.LastStats().triangles;
}
BENCHMARK(BM_RenderPrepare)->Unit(benchmark::kMillisecond);

// Times RenderCameras, which picks the cameras itself and draws, where BM_RenderPrepare stops
// after Prepare for one given camera.
void BM_RenderSoftwareFrame(benchmark::State& state) {
  engine::Log::SetConsole(false);
  CourseScene scene;
  std::uint64_t before = bench::AllocationCount();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene.pipeline.RenderCameras();
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  Report(state, elapsed.count(), bench::AllocationCount() - before);
  // These figures come from the last frame; the loop does not move anything, so they stand for the
  // others too.
  state.counters["triangles"] = scene.pipeline.LastStats().triangles;
  state.counters["meshes"] = scene.pipeline.LastStats().meshes;
  state.counters["batches"] = scene.pipeline.LastStats().batches;
}
BENCHMARK(BM_RenderSoftwareFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
