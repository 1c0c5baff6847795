#pragma once
// Engine: owns the scene, the clock and the modules (physics world, tweens, widgets, the
// rendering registries, the platform events, drag input) and writes the order of one frame in
// one place (Frame). A component reaches its engine's modules through its scene:
// GetEngine().Physics(), GetEngine().Tweens() … Two engines share nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/task/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class DragRecognizer;
class PhysicsWorld;
class PlatformEvents;
class RenderRegistry;
class TweenRunner;
class WidgetSystem;

// The steps the modules add to the frame. A module attaches its step with Connect and keeps the
// Subscription: the step leaves with it (engine.Hooks().physics.Connect([&] { Step(); })).
struct FrameHooks {
  Event<> poll;     // the window's event poll: each event to the widgets, then (untaken) the drags
  Event<> input;    // the drag recognizer: the frame's delta → Translate
  Event<> physics;  // trigger enter / exit
  Event<> tweens;   // game-clock and real-time tweens
  Event<> render;   // cameras by depth, then panels by depth
  Event<> gui;      // immediate-mode text (OnGUI) target set-up, before the GUI pass
  Event<> audio;    // the audio device retires ended voices
  Event<> present;  // window present (nothing headless)
};

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // The engine whose frame is running, else the most recently made one still alive; nullptr
  // when there is none. What Time, Scene::Active and GameObject::Create read.
  static Engine* Current() { return current_; }

  Scene& GetScene() { return *scene_; }
  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }
  FrameHooks& Hooks() { return hooks_; }

  // The modules, each made on first use and destroyed after the scene, last made first.
  // Each is defined beside its class (include the class's header to use it).
  PhysicsWorld& Physics();      // engine/physics: colliders, bodies, contacts, layers
  TweenRunner& Tweens();        // engine/tween: running tweens
  WidgetSystem& Widgets();      // engine/widgets: UI roots, pointer routing, drawing panels
  RenderRegistry& Rendering();  // engine/render: cameras, meshes, particles, the render device
  PlatformEvents& Events();     // engine/platform: the frame's SDL events
  DragRecognizer& Drags();      // engine/input: drag deltas, touch switches, translations

  // One frame with the measured real delta in seconds.
  void Frame(double realDelta);

  // Focus lost or regained: OnApplicationPause(true / false).
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Runs OnApplicationQuit of every behaviour and the quit hooks (once), then asks to stop.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  // Called by Quit after the behaviours, in subscription order (systems shut down here).
  Event<>& OnQuit() { return onQuit_; }

 private:
  enum class Slot : std::size_t { Physics, Tweens, Widgets, Rendering, Events, Drags, Count };
  struct ModuleHolder {
    virtual ~ModuleHolder() = default;
  };
  template <typename M>
  struct Holder final : ModuleHolder {
    explicit Holder(Engine& e) : module(e) {}
    M module;
  };
  // The module in a slot, made (with this engine) when first asked for.
  template <typename M>
  M& Module(Slot slot) {
    auto& held = modules_[static_cast<std::size_t>(slot)];
    if (!held) {
      auto made = std::make_unique<Holder<M>>(*this);
      made_.push_back(slot);
      held = std::move(made);
    }
    return static_cast<Holder<M>*>(held.get())->module;
  }
  // Makes this engine the current one until the scope ends.
  class CurrentScope;

  Clock clock_;
  std::unique_ptr<Scene> scene_;
  FrameHooks hooks_;
  Event<> onQuit_;
  std::unique_ptr<ModuleHolder> modules_[static_cast<std::size_t>(Slot::Count)];
  std::vector<Slot> made_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  static inline Engine* current_ = nullptr;
};

}  // namespace engine
