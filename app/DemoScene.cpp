// The engine's demo, shown by the first scene "Scenes/Main" until the game's own first scene
// replaces it: a seabed with scrolling caustics, jellyfish, sharks, rocks and scallops sliding
// along -x through the fog, and a fish steered by dragging. Space bursts bubbles, B toggles the
// camera blur. The scene template holds one DemoReef, which builds the rest from code.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "framework/FrameWork.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/Animator.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"

namespace reef::app {
namespace {

using engine::Color;
using engine::Shape;
using engine::ShapeKind;
using engine::Vector3;

constexpr float kCourseSpeed = 4.0f;
constexpr float kWrapBehind = -8.0f;
constexpr float kCourseLength = 56.0f;

// Slides its object towards -x at the course speed and wraps it back far ahead.
class DemoSlider : public engine::Behaviour {
  ENGINE_COMPONENT(DemoSlider)
 public:
  float speed = kCourseSpeed;
  void Update() override {
    Vector3 p = GetTransform().LocalPosition();
    p.x -= speed * engine::Time::DeltaTime();
    if (p.x < kWrapBehind) p.x += kCourseLength;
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

// The fish: follows drags (left button) across the screen plane; swims in a slow wave until the
// first drag. Space bursts bubbles, B toggles the blur, and a label shows the time.
class DemoFish : public engine::Behaviour {
  ENGINE_COMPONENT(DemoFish)
 public:
  engine::ParticleSystem* bubbles = nullptr;
  engine::BlurEffect* blur = nullptr;

  void OnEnable() override {
    token_ = engine::PlatformEvents::Sdl().Subscribe([this](engine::PlatformEvent& e) { OnEvent(e); });
  }
  void OnDisable() override { engine::PlatformEvents::Sdl().Unsubscribe(token_); }
  void Update() override {
    float t = engine::Time::GameTime();
    if (!steered_) target_ = {0, std::sin(t * 1.3f) * 1.2f, std::sin(t * 0.7f) * 2.0f};
    Vector3 p = GetTransform().LocalPosition();
    float k = std::min(1.0f, engine::Time::DeltaTime() * 8.0f);
    GetTransform().SetLocalPosition(Vector3::Lerp(p, target_, k));
    GetTransform().SetLocalEulerAngles({0, 0, (target_.y - p.y) * 25.0f});
  }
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
    if (s.type == SDL_MOUSEMOTION && (s.motion.state & SDL_BUTTON_LMASK)) {
      steered_ = true;
      // The camera looks along +x: screen right is world -z, screen up is +y.
      target_.y = std::clamp(target_.y - static_cast<float>(s.motion.yrel) * 0.015f, -2.2f, 2.5f);
      target_.z = std::clamp(target_.z - static_cast<float>(s.motion.xrel) * 0.015f, -4.0f, 4.0f);
    } else if (s.type == SDL_KEYDOWN && !s.key.repeat) {
      if (reef::FrameWork::gSound) reef::FrameWork::gSound->Play("Ui_Btn001");
      if (s.key.keysym.sym == SDLK_SPACE && bubbles) bubbles->Play();
      if (s.key.keysym.sym == SDLK_b && blur) blur->SetEnabled(!blur->Enabled());
    }
  }
  engine::EventToken token_ = 0;
  Vector3 target_;
  bool steered_ = false;
  int shownSeconds_ = -1;
  std::string timeText_;
};

Shape Part(ShapeKind kind, Vector3 size, Color color, Vector3 offset = {}, Vector3 rotation = {},
           int segments = 8, int rings = 4) {
  Shape s;
  s.kind = kind;
  s.size = size;
  s.color = color;
  s.offset = offset;
  s.rotation = rotation;
  s.segments = segments;
  s.rings = rings;
  return s;
}

Shape Composite(std::initializer_list<Shape> parts) {
  Shape s;
  s.kind = ShapeKind::Composite;
  s.parts = parts;
  return s;
}

Shape FishShape() {
  Color body{1.0f, 0.55f, 0.15f}, fin{1.0f, 0.75f, 0.3f};
  return Composite({
      Part(ShapeKind::Ellipsoid, {1.1f, 0.6f, 0.45f}, body, {}, {}, 10, 5),
      Part(ShapeKind::Cone, {0.55f, 0.5f, 0.1f}, fin, {-0.72f, 0, 0}, {0, 0, -90}, 6),
      Part(ShapeKind::Cone, {0.3f, 0.3f, 0.06f}, fin, {0.0f, 0.33f, 0}, {0, 0, 20}, 5),
      Part(ShapeKind::Ellipsoid, {0.14f, 0.14f, 0.1f}, Color::White(), {0.36f, 0.08f, 0.17f}, {}, 6, 3),
      Part(ShapeKind::Ellipsoid, {0.14f, 0.14f, 0.1f}, Color::White(), {0.36f, 0.08f, -0.17f}, {}, 6, 3),
  });
}

Shape JellyfishShape() {
  Color bell{1.0f, 0.55f, 0.8f}, tentacle{0.95f, 0.7f, 0.9f};
  Shape s = Composite({Part(ShapeKind::Ellipsoid, {1.3f, 0.8f, 1.3f}, bell, {0, 0.2f, 0}, {}, 10, 4),
                       Part(ShapeKind::Cylinder, {1.2f, 0.12f, 1.2f}, bell * 0.85f, {0, -0.1f, 0}, {}, 10)});
  for (int i = 0; i < 5; ++i) {
    float a = 2 * engine::kPi * static_cast<float>(i) / 5.0f;
    s.parts.push_back(Part(ShapeKind::Cone, {0.09f, 1.1f, 0.09f}, tentacle,
                           {std::cos(a) * 0.38f, -0.7f, std::sin(a) * 0.38f}, {180, 0, 0}, 4));
  }
  s.parts.back().color.a = 1;
  return s;
}

Shape SharkShape() {
  Color skin{0.45f, 0.52f, 0.62f}, belly{0.85f, 0.87f, 0.9f};
  // Swims towards -x (against the course), nose first.
  return Composite({
      Part(ShapeKind::Ellipsoid, {2.6f, 0.75f, 0.8f}, skin, {}, {}, 10, 5),
      Part(ShapeKind::Ellipsoid, {2.0f, 0.4f, 0.6f}, belly, {-0.1f, -0.2f, 0}, {}, 8, 3),
      Part(ShapeKind::Cone, {0.6f, 0.7f, 0.12f}, skin, {0.1f, 0.55f, 0}, {0, 0, 25}, 5),
      Part(ShapeKind::Cone, {0.8f, 0.7f, 0.12f}, skin, {1.55f, 0.1f, 0}, {0, 0, 90}, 5),
      Part(ShapeKind::Cone, {0.5f, 0.6f, 0.08f}, skin, {-0.2f, -0.25f, 0.45f}, {100, 0, 20}, 4),
      Part(ShapeKind::Cone, {0.5f, 0.6f, 0.08f}, skin, {-0.2f, -0.25f, -0.45f}, {-100, 0, 20}, 4),
      Part(ShapeKind::Ellipsoid, {0.09f, 0.09f, 0.05f}, Color::Black(), {-0.95f, 0.1f, 0.3f}, {}, 5, 3),
      Part(ShapeKind::Ellipsoid, {0.09f, 0.09f, 0.05f}, Color::Black(), {-0.95f, 0.1f, -0.3f}, {}, 5, 3),
  });
}

Shape RockShape(float w, float h, Color c) {
  return Composite({Part(ShapeKind::Ellipsoid, {w, h, w * 0.8f}, c, {}, {0, 30, 0}, 6, 3),
                    Part(ShapeKind::Ellipsoid, {w * 0.6f, h * 0.7f, w * 0.5f}, c * 0.9f,
                         {w * 0.35f, -h * 0.15f, w * 0.2f}, {0, 70, 10}, 5, 3)});
}

Shape ScallopShape() {
  Color shell{1.0f, 0.8f, 0.35f};
  Shape fan = Part(ShapeKind::Fan, {0.9f, 0.7f, 0}, shell, {}, {0, 90, 0}, 9);
  fan.angle = 160;
  return Composite({fan, Part(ShapeKind::Box, {0.2f, 0.12f, 0.25f}, shell * 0.8f, {0, -0.02f, 0})});
}

engine::GameObject* Object(engine::Scene& scene, const char* name, const Shape& shape, Vector3 at,
                           engine::Transform* parent = nullptr) {
  engine::GameObject* o = scene.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(at);
  o->AddComponent<engine::MeshRenderer>()->SetShape(shape);
  return o;
}

engine::Camera* AddCamera(engine::Scene& scene, const char* name, engine::Transform* rig, Vector3 at,
                          Vector3 euler, bool active) {
  engine::GameObject* o = scene.CreateObject(name, rig, active);
  o->GetTransform().SetLocalPosition(at);
  o->GetTransform().SetLocalEulerAngles(euler);
  auto* cam = o->AddComponent<engine::Camera>();
  cam->SetBackgroundColor(engine::RenderSettings::FogColor());
  cam->SetFieldOfView(55);
  cam->SetFarClipPlane(80);
  return cam;
}

void BuildDemoScene(engine::Scene& scene) {
  using engine::RenderSettings;
  RenderSettings::SetFog(true);
  RenderSettings::SetFogColor({0.08f, 0.33f, 0.47f});
  RenderSettings::SetFogStartDistance(6);
  RenderSettings::SetFogEndDistance(48);
  RenderSettings::SetAmbientLight({0.42f, 0.5f, 0.58f});
  RenderSettings::SetLightColor({0.7f, 0.66f, 0.58f});
  RenderSettings::SetLightDirection({0.35f, -1.0f, 0.25f});

  // Three cameras as the game has them: lobby (shown here), game and store (off).
  engine::GameObject* rig = scene.CreateObject("CameraRig");
  engine::Camera* lobby = AddCamera(scene, "CameraLobby", &rig->GetTransform(), {-7.0f, 2.2f, 0}, {12, 90, 0}, true);
  lobby->GetGameObject().SetTag("MainCamera");
  auto* blur = lobby->GetGameObject().AddComponent<engine::BlurEffect>();
  blur->SetEnabled(false);
  AddCamera(scene, "CameraGame", &rig->GetTransform(), {-6.0f, 1.0f, 0}, {5, 90, 0}, false);
  AddCamera(scene, "CameraStore", &rig->GetTransform(), {-3.0f, -100.0f, 0}, {0, 90, 0}, false)->SetDepth(1);

  // The seabed: one plane whose caustics texture scrolls with the course.
  Shape ground = Part(ShapeKind::Plane, {90, 0, 36}, {0.85f, 0.82f, 0.7f}, {}, {}, 45, 14);
  ground.uvScale = {22.5f, 9};
  engine::GameObject* seabed = Object(scene, "Ground", ground, {36, -3.0f, 0});
  engine::Material& m = seabed->GetComponent<engine::MeshRenderer>()->GetMaterial();
  m.SetTexture("_MainTex", engine::Texture::Caustics(128, {0.55f, 0.62f, 0.6f}, {0.95f, 1.0f, 0.9f}, 7));
  seabed->AddComponent<DemoScroll>()->tilesPerSecond = kCourseSpeed * 22.5f / 90.0f;

  // The course: obstacles and pickups spread ahead, all sliding towards the fish.
  engine::GameObject* course = scene.CreateObject("Course");
  engine::Transform* c = &course->GetTransform();
  struct Placed {
    const char* name;
    int kind;  // 0 jellyfish, 1 shark, 2 rock, 3 scallop, 4 weed
    Vector3 at;
  };
  const Placed placed[] = {
      {"Jellyfish", 0, {7, 0.8f, 1.8f}},   {"AiShark_A", 1, {12, -0.6f, -1.6f}},
      {"Rock", 2, {5, -2.7f, -3.2f}},      {"Scallop", 3, {9, -0.2f, -0.4f}},
      {"Jellyfish", 0, {17, -0.5f, -2.6f}}, {"Rock", 2, {15, -2.6f, 2.8f}},
      {"AiShark_B", 1, {24, 1.2f, 2.2f}},  {"Scallop", 3, {20, 1.0f, 0.8f}},
      {"Jellyfish", 0, {29, 1.6f, -0.8f}}, {"Rock", 2, {27, -2.7f, -1.0f}},
      {"Weed", 4, {10, -3.0f, 3.5f}},      {"Weed", 4, {22, -3.0f, -3.8f}},
      {"Weed", 4, {33, -3.0f, 1.5f}},      {"Jellyfish", 0, {38, 0.2f, 2.8f}},
      {"AiShark_A", 1, {44, 0.0f, -0.5f}}, {"Rock", 2, {40, -2.6f, 3.4f}},
      {"Scallop", 3, {34, -1.2f, -2.2f}},  {"Weed", 4, {46, -3.0f, -2.0f}},
  };
  const Shape jelly = JellyfishShape(), shark = SharkShape(), scallop = ScallopShape();
  const Shape rocks[] = {RockShape(1.6f, 1.0f, {0.5f, 0.45f, 0.4f}), RockShape(2.4f, 1.4f, {0.42f, 0.42f, 0.46f})};
  const Shape weed = Composite({Part(ShapeKind::Cone, {0.25f, 2.4f, 0.25f}, {0.25f, 0.65f, 0.35f}, {0, 1.2f, 0}, {}, 5),
                                Part(ShapeKind::Cone, {0.2f, 1.6f, 0.2f}, {0.3f, 0.7f, 0.3f}, {0.3f, 0.8f, 0.1f}, {0, 0, -12}, 5)});
  int i = 0;
  for (const Placed& p : placed) {
    const Shape& shape = p.kind == 0 ? jelly : p.kind == 1 ? shark : p.kind == 2 ? rocks[i % 2] : p.kind == 3 ? scallop : weed;
    engine::GameObject* o = Object(scene, p.name, shape, p.at, c);
    o->AddComponent<DemoSlider>();
    if (p.kind == 0) {
      auto* anim = o->AddComponent<engine::Animator>();
      engine::AnimationState pulse = engine::AnimationState::Wave("Swim", 1.6f, {0, 0.25f, 0}, {}, {0.08f, -0.1f, 0.08f});
      anim->states.push_back(pulse);
      anim->Play("Swim", 0, static_cast<float>(i) * 0.37f);
    }
    if (p.kind == 4) {
      auto* anim = o->AddComponent<engine::Animator>();
      anim->states.push_back(engine::AnimationState::Wave("Sway", 3.0f, {}, {6, 0, 8}));
    }
    ++i;
  }

  // Bubbles rising from the seabed, and the fish's burst.
  engine::GameObject* vent = scene.CreateObject("Bubbles", c);
  vent->GetTransform().SetLocalPosition({18, -2.8f, 1.0f});
  vent->AddComponent<DemoSlider>();
  auto* stream = vent->AddComponent<engine::ParticleSystem>();
  stream->looping = true;
  stream->rateOverTime = 12;
  stream->startLifetime = 3.0f;
  stream->startSpeed = 1.2f;
  stream->startSpeedRandom = 0.3f;
  stream->spreadAngle = 12;
  stream->startSize = 0.16f;
  stream->endSizeFactor = 1.6f;
  stream->startColor = {0.85f, 0.95f, 1.0f, 0.75f};
  stream->endColor = {0.85f, 0.95f, 1.0f, 0.0f};
  stream->randomSeed = 11;

  engine::GameObject* fish = Object(scene, "Fish", FishShape(), {});
  fish->SetTag("Player");
  auto* fishBehaviour = fish->AddComponent<DemoFish>();
  engine::GameObject* burstObject = scene.CreateObject("BubbleBurst", &fish->GetTransform());
  auto* burst = burstObject->AddComponent<engine::ParticleSystem>();
  burst->playOnAwake = false;
  burst->bursts.push_back({0, 40});
  burst->startLifetime = 1.2f;
  burst->startSpeed = 2.5f;
  burst->startSpeedRandom = 1.0f;
  burst->startSize = 0.14f;
  burst->gravity = -1.5f;
  burst->startColor = {1, 1, 1, 0.9f};
  burst->endColor = {0.7f, 0.9f, 1, 0};
  burst->randomSeed = 5;
  fishBehaviour->bubbles = burst;
  fishBehaviour->blur = blur;
  engine::Log::Info("demo: drag to steer the fish, Space for bubbles, B to blur, F11 fullscreen");
}

// Builds the demo around itself when the scene loads.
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

class DemoReef : public engine::Behaviour {
  ENGINE_COMPONENT(DemoReef)
 public:
  void Awake() override { BuildDemoScene(GetGameObject().GetScene()); }
};

ENGINE_REGISTER_COMPONENT(DemoSlider, t) { t.Field("speed", &DemoSlider::speed); }
ENGINE_REGISTER_COMPONENT(DemoScroll, t) { t.Field("tilesPerSecond", &DemoScroll::tilesPerSecond); }
ENGINE_REGISTER_COMPONENT(DemoFish, t) {}
ENGINE_REGISTER_COMPONENT(DemoReef, t) {}
ENGINE_REGISTER_COMPONENT(DemoMusic, t) {}

}  // namespace

}  // namespace reef::app
