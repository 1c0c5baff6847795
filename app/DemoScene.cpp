#include "app/DemoScene.h"

#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace reef::app {
namespace {

// Slides its object towards -x and wraps it back, like a course piece.
class DemoSlider : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSlider)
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

}  // namespace

void BuildDemoScene(engine::Scene& scene) {
  engine::GameObject* fish = scene.CreateObject("Fish");
  fish->AddComponent<DemoFish>();
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* rock = scene.CreateObject("Rock" + std::to_string(i));
    rock->GetTransform().SetLocalPosition({-8.0f + 4.0f * static_cast<float>(i), -1.0f, 0});
    rock->AddComponent<DemoSlider>();
  }
}

}  // namespace reef::app
