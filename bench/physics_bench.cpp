// Trigger physics step on a course: 300 static volumes (spheres, boxes, capsules) in 10 areas
// along 40 units of x that slide towards -x, against fish that each carry a body volume and
// three sensor volumes. Microseconds per step and heap allocations per steady step.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

// Times the trigger step of a world in motion and counts what it allocates. Build fills the scene
// and hands back the areas and the fish; BM_PhysicsStep then moves the areas with Slide before
// each Step, so that the overlaps keep changing. A Counter on each fish tallies the callbacks,
// which end up as enters_per_step. The same loop first runs untimed, so the measured steps start
// from a settled world.
class Counter : public engine::Behaviour {
  ENGINE_COMPONENT(Counter)
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  void OnTriggerExit(engine::Collider&) override { ++exits; }
};

constexpr int kAreas = 10;
constexpr int kPerArea = 30;
constexpr float kCourse = 40.0f;

// Borrowed pointers into the scene's objects, of use only while the engine they were built in
// lives.
struct Course {
  std::vector<engine::Transform*> areas;
  std::vector<Counter*> fish;
};

Course Build(engine::Engine& e, int fishCount) {
  engine::Scene& scene = e.GetScene();
  Course course;
  const float areaLength = kCourse / kAreas;
  for (int a = 0; a < kAreas; ++a) {
    auto* area = scene.CreateObject("area");
    area->GetTransform().SetLocalPosition({a * areaLength, 0, 0});
    course.areas.push_back(&area->GetTransform());
    for (int i = 0; i < kPerArea; ++i) {
      auto* piece = scene.CreateObject("piece", &area->GetTransform());
      // Runs from 0 to 4 * 29 / 30 = 3.87, inside the area's 4 units, so a piece's origin stays
      // short of the next area.
      float x = areaLength * static_cast<float>(i) / kPerArea;
      // i = 0, 1, 2, 3 gives y = -4, 3, 1, -1; 7 and 9 share no factor, so nine pieces in a row
      // take nine different heights.
      float y = static_cast<float>((i * 7) % 9) - 4.0f;  // spread over the height of the course
      piece->GetTransform().SetLocalPosition({x, y, 0});
      switch (i % 3) {
        case 0: piece->AddComponent<engine::SphereCollider>()->SetRadius(0.3f); break;
        case 1: piece->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.6f, 0.4f}); break;
        default: {
          auto* c = piece->AddComponent<engine::CapsuleCollider>();
          c->SetRadius(0.2f);
          c->SetHeight(1.0f);
        }
      }
    }
  }
  for (int f = 0; f < fishCount; ++f) {
    auto* fish = scene.CreateObject("fish");
    // 100 fish stand 0.4 apart in x and cycle through the heights -2 to 2; a single fish stands at
    // x = 0, y = -2.
    fish->GetTransform().SetLocalPosition({kCourse * static_cast<float>(f) / static_cast<float>(fishCount),
                                           static_cast<float>(f % 5) - 2.0f, 0});
    fish->AddComponent<engine::Rigidbody>();
    fish->AddComponent<engine::CapsuleCollider>()->SetDirection(0);
    course.fish.push_back(fish->AddComponent<Counter>());
    const float sensors[] = {0.9f, 0.7f, 0.5f};
    for (float radius : sensors) {
      auto* sensor = scene.CreateObject("sensor", &fish->GetTransform());
      sensor->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    }
  }
  return course;
}

void Slide(Course& course) {
  for (engine::Transform* area : course.areas) {
    engine::Vector3 p = area->LocalPosition();
    p.x -= 0.05f;
    // Adding the whole course length, instead of setting a fixed x, keeps the areas 4 units apart
    // after a wrap.
    if (p.x < -kCourse / 2) p.x += kCourse;  // the area that left comes back at the far end
    area->SetLocalPosition(p);
  }
}

void BM_PhysicsStep(benchmark::State& state) {
  engine::Engine e;
  engine::PhysicsWorld::Install(e);
  Course course = Build(e, static_cast<int>(state.range(0)));
  engine::PhysicsWorld& world = e.Physics();
  // 2000 steps of 0.05 make 100 units, two and a half courses, so each area has wrapped at least
  // twice.
  for (int i = 0; i < 2000; ++i) {  // warm up: every list reaches its working size
    Slide(course);
    world.Step();
  }
  std::uint64_t allocs = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    Slide(course);
    // Read after Slide, so only Step's allocations count; the reported time covers both calls.
    std::uint64_t before = bench::AllocationCount();
    world.Step();
    allocs += bench::AllocationCount() - before;
    ++steps;
  }
  int enters = 0;
  for (Counter* c : course.fish) enters += c->enters;
  state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
  state.counters["colliders"] = static_cast<double>(world.ColliderCount());
  // The counters have been running since Build, so the warm-up steps belong in the divisor; keep
  // 2000 equal to the warm-up loop's count.
  state.counters["enters_per_step"] = static_cast<double>(enters) / static_cast<double>(steps + 2000);
}
BENCHMARK(BM_PhysicsStep)->ArgName("bodies")->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
