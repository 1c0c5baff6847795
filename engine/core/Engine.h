#pragma once
// Engine: owns the scene, the clock, the modules (physics world, tweens, widgets with the text
// state, the rendering registries, the platform events, drag input, sound) and the asset and
// preference stores, and writes the order of one frame in one place (Frame), calling each
// installed module's step itself. A component reaches its engine's modules through its scene:
// GetEngine().Physics(), GetEngine().Tweens() … Two engines share nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/task/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

class AssetStore;
class Audio;
class DragRecognizer;
class SecurePrefs;
class PhysicsWorld;
class PlatformEvents;
class RenderDevice;
class RenderRegistry;
class TweenRunner;
class WidgetSystem;

// Where outside listeners join the frame (the engine's own modules are called by Frame itself).
// A listener attaches with Connect and keeps the Subscription: it leaves with it.
struct FrameHooks {
  Event<> poll;     // the platform's events of the frame (the window's poll, an injector, a bot):
                    // each event dispatched goes to the widgets, then (untaken) to the drags
  Event<> render;   // after the world and the panels are drawn, before the immediate-mode text
  Event<> present;  // after the frame is presented (frame timers)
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
  // Makes an engine the current one until the scope ends (what its frame does; tools and
  // tests that look at one of several engines between frames).
  class CurrentScope {
   public:
    explicit CurrentScope(Engine* e);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    Engine* previous_;
  };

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
  RenderRegistry* RenderingIfMade() const;  // nothing is made
  PlatformEvents& Events();     // engine/platform: the frame's SDL events
  DragRecognizer& Drags();      // engine/input: drag deltas, touch switches, translations
  Audio& Sound();               // engine/audio: the audio device and the listeners
  Audio* SoundIfMade() const;  // nothing is made

  // The engine's stores, made with it: the asset store (engine/asset) rooted at
  // AssetStore::DefaultRoot(), and a preference store (engine/prefs) kept in memory only until
  // the program puts the player's profile in its place (SecurePrefs::OpenDefault). Engine::Current's
  // are what Assets() and SecurePrefs::Default() answer. Setting nullptr puts a new store of the
  // first kind back.
  AssetStore& Assets() { return *assets_; }
  void SetAssets(std::unique_ptr<AssetStore> store);
  SecurePrefs& Prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<SecurePrefs> store);
  // Hand the stores on (to the engine of the next launch), leaving new ones of the first kind.
  std::unique_ptr<AssetStore> TakeAssets();
  std::unique_ptr<SecurePrefs> TakePrefs();
  // At the end of a session: flushes and closes the preference store, logging what was not
  // saved (an empty store in memory takes its place). False when the file does not hold the
  // session's last state although it was to be written.
  bool ClosePrefs();

  // The per-engine state of code above the engine: one T per engine (the game's handles, its
  // single instances, its events), default-made by the first Context<T>() and destroyed with the
  // engine after its scene and modules. FindContext makes nothing: nullptr until then.
  template <typename T>
  T& Context() {
    if (T* found = FindContext<T>()) return *found;
    auto made = std::make_unique<ContextHolder<T>>();
    T& value = made->value;
    contexts_.push_back({&ContextKey<T>::key, std::move(made)});
    return value;
  }
  template <typename T>
  T* FindContext() const {
    for (const auto& [key, held] : contexts_)
      if (key == &ContextKey<T>::key) return &static_cast<ContextHolder<T>*>(held.get())->value;
    return nullptr;
  }

  // One frame with the measured real delta in seconds.
  void Frame(double realDelta);

  // Installs the standard modules in their frame steps: physics (layers from the settings),
  // tweens, audio (simulated when headless), the render pipeline on `device`, widgets and drag
  // input. Without a device nothing is drawn (widgets are laid out) and the simulation runs
  // alone: asynchronous asset loads read their file on the main thread (see ReadsOnMainThread).
  void InstallStandardModules(RenderDevice* device, bool headless);
  // True when nothing is shown while a file is read, so frames turned meanwhile would be wasted
  // work: the asset store's asynchronous loads read at once (still calling back a frame later).
  bool ReadsOnMainThread() const { return readsOnMainThread_; }
  // Closes what the modules opened outside the engine (vibration) and the current engine's
  // audio device.
  static void ShutdownStandardModules();

  // Focus lost or regained: OnApplicationPause(true / false).
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Runs OnApplicationQuit of every behaviour and the quit hooks (once), then asks to stop.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  // Called by Quit after the behaviours, in subscription order (systems shut down here).
  Event<>& OnQuit() { return onQuit_; }

 private:
  enum class Slot : std::size_t { Physics, Tweens, Widgets, Rendering, Events, Drags, Audio, Count };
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
  // The module in a slot when it has been made, else nullptr (nothing is made).
  template <typename M>
  M* IfMade(Slot slot) const {
    auto& held = modules_[static_cast<std::size_t>(slot)];
    return held ? &static_cast<Holder<M>*>(held.get())->module : nullptr;
  }
  template <typename T>
  struct ContextKey {
    static inline const char key = 0;
  };
  template <typename T>
  struct ContextHolder final : ModuleHolder {
    T value{};
  };

  Clock clock_;
  std::unique_ptr<AssetStore> assets_;  // go after the scene, the modules and the contexts
  std::unique_ptr<SecurePrefs> prefs_;
  std::unique_ptr<Scene> scene_;
  FrameHooks hooks_;
  Event<> onQuit_;
  std::unique_ptr<ModuleHolder> modules_[static_cast<std::size_t>(Slot::Count)];
  std::vector<Slot> made_;
  std::vector<std::pair<const void*, std::unique_ptr<ModuleHolder>>> contexts_;
  bool paused_ = false;
  bool readsOnMainThread_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  static inline Engine* current_ = nullptr;
  static std::vector<Engine*>& LiveEngines();
};

}  // namespace engine
