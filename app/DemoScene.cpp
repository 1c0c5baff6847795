// The engine's demo, shown by the first scene "Scenes/Main" until the game's own first scene
// replaces it: a seabed with scrolling caustics, jellyfish, sharks, rocks and scallops sliding
// along -x through the fog, and a fish steered by dragging (DemoSteer). Space bursts bubbles,
// B toggles the camera blur. Everything seen comes from the scene and the demo's prefabs; these
// are the behaviours they name.
#include <fmt/format.h>

#include <memory>
#include <string>

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/Template.h"
#include "engine/asset/TemplateError.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/Animator.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Gui.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "framework/FrameWork.h"

namespace reef::app {
namespace {

using engine::Color;
using engine::Vector3;

// Slides its object towards -x at the course speed and wraps it back far ahead.
class DemoSlider : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSlider)
 public:
  float speed = 4.0f;
  float wrapBehind = -8.0f;     // x at which it wraps
  float courseLength = 56.0f;   // how far ahead it comes back
  void Update() override {
    Vector3 p = GetTransform().LocalPosition();
    p.x -= speed * engine::Time::DeltaTime();
    if (p.x < wrapBehind) p.x += courseLength;
    GetTransform().SetLocalPosition(p);
  }
};

// Scrolls the ground texture with the game clock, as fast as the course moves.
class DemoScroll : public engine::Behaviour {
  ENGINE_COMPONENT(DemoScroll)
 public:
  float tilesPerSecond = 1.0f;
  void Update() override {
    if (auto* r = GetComponent<engine::MeshRenderer>())
      r->GetMaterial().SetTextureOffset("_MainTex", {engine::Time::GameTime() * tilesPerSecond, 0});
  }
};

// Places one prefab under its object when it wakes; animationPhase (0..1) starts the prefab's
// animator that far into its state, so that copies of one prefab do not move in step.
class DemoPlace : public engine::Behaviour {
  ENGINE_COMPONENT(DemoPlace)
 public:
  std::shared_ptr<engine::Template> prefab;
  float animationPhase = 0.0f;

  void Awake() override {
    if (!prefab) {
      engine::Log::Warning("demo: '{}' places no prefab", GetGameObject().Name());
      return;
    }
    engine::GameObject* placed = nullptr;
    try {
      placed = engine::Instantiate(*prefab, &GetTransform());
    } catch (const engine::TemplateError& e) {
      engine::Log::Error("demo: {}", e.what());
      return;
    }
    if (animationPhase <= 0) return;
    if (auto* anim = placed->GetComponentInChildren<engine::Animator>()) {
      const std::string state(anim->CurrentState(0));
      if (!state.empty()) anim->Play(state, 0, animationPhase);
    }
  }
};

// The demo's keys and HUD: every key press clicks, Space bursts the fish's bubbles, B toggles the
// camera blur, and labels show the title and the time.
class DemoHud : public engine::Behaviour {
  ENGINE_COMPONENT(DemoHud)
 public:
  engine::GameObject* fish = nullptr;
  engine::BlurEffect* blur = nullptr;

  void Awake() override {
    engine::Log::Info("demo: drag to steer the fish, Space for bubbles, B to blur, F11 fullscreen");
  }
  void OnEnable() override {
    token_ = GetEngine().Events().Sdl().Subscribe([this](engine::PlatformEvent& e) { OnEvent(e); });
  }
  void OnDisable() override { GetEngine().Events().Sdl().Unsubscribe(token_); }
  void OnGUI() override {
    engine::Gui::Label({16, 12, 600, 40}, "Reef Dash - engine demo", {26, Color{1, 1, 1, 0.95f}});
    int seconds = static_cast<int>(engine::Time::GameTime());
    if (seconds != shownSeconds_) {
      shownSeconds_ = seconds;
      timeText_ = fmt::format("{} s", seconds);
    }
    engine::Gui::Label({16, 46, 300, 40}, timeText_, {22, Color{0.85f, 0.95f, 1, 0.9f}});
  }

 private:
  void OnEvent(engine::PlatformEvent& e) {
    const SDL_Event& s = e.sdl;
    if (s.type != SDL_KEYDOWN || s.key.repeat) return;
    if (reef::FrameWork::gSound) reef::FrameWork::gSound->Play("Ui_Btn001");
    if (s.key.keysym.sym == SDLK_SPACE && fish)
      if (auto* bubbles = fish->GetComponentInChildren<engine::ParticleSystem>()) bubbles->Play();
    if (s.key.keysym.sym == SDLK_b && blur) blur->SetEnabled(!blur->Enabled());
  }
  engine::EventToken token_ = 0;
  int shownSeconds_ = -1;
  std::string timeText_;
};

// Starts the menu music through the sound system once it has loaded its clips.
class DemoMusic : public engine::Behaviour {
  ENGINE_COMPONENT(DemoMusic)
 public:
  void Start() override { StartTask(Begin(), "DemoMusic.Begin"); }

 private:
  engine::Task Begin() {
    co_await engine::WaitUntil{[] { return reef::FrameWork::gSound && reef::FrameWork::gSound->IsAvailable(); }};
    reef::FrameWork::gSound->Play("BGM_001", 0.5f, 0.5f);
  }
};

ENGINE_REGISTER_COMPONENT(DemoSlider, t) {
  t.Field("speed", &DemoSlider::speed);
  t.Field("wrapBehind", &DemoSlider::wrapBehind);
  t.Field("courseLength", &DemoSlider::courseLength);
}
ENGINE_REGISTER_COMPONENT(DemoScroll, t) { t.Field("tilesPerSecond", &DemoScroll::tilesPerSecond); }
ENGINE_REGISTER_COMPONENT(DemoPlace, t) {
  t.Asset("prefab", &DemoPlace::prefab);
  t.Field("animationPhase", &DemoPlace::animationPhase);
}
ENGINE_REGISTER_COMPONENT(DemoHud, t) {
  t.Reference("fish", &DemoHud::fish);
  t.Reference("blur", &DemoHud::blur);
}
ENGINE_REGISTER_COMPONENT(DemoMusic, t) {}

}  // namespace
}  // namespace reef::app
