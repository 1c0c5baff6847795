// The engine's demo components, used by the demo scene "Scenes/Main" until the game's own first
// scene replaces it: a few objects moved by behaviours and tasks, so that a run shows the frame,
// the lifecycle and the tasks at work.
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace reef::app {
namespace {

// Slides its object towards -x and wraps it back, like a course piece.
class DemoSlider : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSlider)
 public:
  float speed = 2.0f;
  void Update() override {
    engine::Vector3 p = GetTransform().LocalPosition();
    p.x -= speed * engine::Time::DeltaTime();
    if (p.x < -10.0f) p.x += 20.0f;
    GetTransform().SetLocalPosition(p);
  }
};

// Bobs the fish up and down and reports the time every few seconds from a task.
class DemoFish : public engine::Behaviour {
  ENGINE_COMPONENT(DemoFish)
 public:
  void Start() override { StartTask(Report(), "DemoFish.Report"); }
  void Update() override {
    GetTransform().SetLocalPosition({0, std::sin(engine::Time::GameTime() * 2.0f), 0});
  }
  engine::Task Report() {
    for (;;) {
      co_await engine::WaitSeconds{2.0f};
      engine::Log::Info("demo: {:.1f} s, fish at y {:.2f}", engine::Time::GameTime(),
                        GetTransform().LocalPosition().y);
    }
  }
};

ENGINE_REGISTER_COMPONENT(DemoSlider, t) { t.Field("speed", &DemoSlider::speed); }
ENGINE_REGISTER_COMPONENT(DemoFish, t) {}

}  // namespace
}  // namespace reef::app
