#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/asset/AssetStore.h"
#include "engine/audio/Audio.h"
#include "engine/input/DragRecognizer.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderRegistry.h"
#include "engine/services/Vibration.h"
#include "engine/tween/TweenRunner.h"
#include "engine/widgets/WidgetSystem.h"

namespace engine {

// Live engines, oldest first: when the current one goes, the newest remaining one is current.
std::vector<Engine*>& Engine::LiveEngines() {
  static std::vector<Engine*> live;
  return live;
}

Engine::CurrentScope::CurrentScope(Engine* e) : previous_(current_) { current_ = e; }

Engine::CurrentScope::~CurrentScope() {
  auto& live = LiveEngines();
  // The previous one may have gone meanwhile.
  current_ = std::find(live.begin(), live.end(), previous_) != live.end() ? previous_
             : live.empty()                                                 ? nullptr
                                                                            : live.back();
}


Engine::Engine()
    : assets_(std::make_unique<AssetStore>()),
      prefs_(std::make_unique<SecurePrefs>(std::filesystem::path{})),
      scene_(std::make_unique<Scene>(*this, clock_)) {
  LiveEngines().push_back(this);
  current_ = this;
}

Engine::~Engine() {
  {
    CurrentScope scope(this);  // what the last OnDestroy reads is this engine's
    scene_->Clear();
    scene_.reset();
    // Modules go last made first: a module made by another's constructor outlives it.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) modules_[static_cast<std::size_t>(*it)].reset();
    made_.clear();
    contexts_.clear();
  }
  auto& live = LiveEngines();
  std::erase(live, this);
  if (current_ == this) current_ = live.empty() ? nullptr : live.back();
}

void Engine::SetAssets(std::unique_ptr<AssetStore> store) {
  assets_ = store ? std::move(store) : std::make_unique<AssetStore>();
}

void Engine::SetPrefs(std::unique_ptr<SecurePrefs> store) {
  prefs_.reset();  // the old store lets go of its profile before a new one takes it
  prefs_ = store ? std::move(store) : std::make_unique<SecurePrefs>(std::filesystem::path{});
}

std::unique_ptr<AssetStore> Engine::TakeAssets() {
  std::unique_ptr<AssetStore> taken = std::move(assets_);
  SetAssets(nullptr);
  return taken;
}

std::unique_ptr<SecurePrefs> Engine::TakePrefs() {
  std::unique_ptr<SecurePrefs> taken = std::move(prefs_);
  SetPrefs(nullptr);
  return taken;
}

bool Engine::ClosePrefs() {
  const bool saved = prefs_->Close();
  SetPrefs(nullptr);
  return saved;
}

void Engine::Frame(double realDelta) {
  CurrentScope scope(this);
  Scene& scene = *scene_;
  // Installed modules only: an engine without, say, physics has no physics step.
  auto* physics = IfMade<PhysicsWorld>(Slot::Physics);
  auto* tweens = IfMade<TweenRunner>(Slot::Tweens);
  auto* widgets = IfMade<WidgetSystem>(Slot::Widgets);
  auto* drags = IfMade<DragRecognizer>(Slot::Drags);
  auto* rendering = IfMade<RenderRegistry>(Slot::Rendering);
  auto* audio = IfMade<Audio>(Slot::Audio);
  clock_.BeginFrame(realDelta);       // 1. clock: real delta (clamped), game delta, game time
  hooks_.poll.Raise();                // 2. input: the platform's events, each to the widgets first,
                                      //    then to the drags when no widget took it (PlatformEvents)
  if (drags && drags->Installed())    //    the pointer's, the keys' and the stick's drag → Translate
    drags->Step(static_cast<float>(clock_.GameDelta()));
  scene.StartPass();                  // 3. Start of behaviours not yet started
  if (physics && physics->Installed()) physics->Step();  // 4. physics: trigger enter / exit
  scene.UpdatePass();                 // 5. Update
  scene.Tasks().ResumeFramePass();    // 6. tasks: next frame, seconds, conditions
  if (tweens && tweens->Installed())  // 7. tweens advance (game clock, real time)
    tweens->Advance(static_cast<float>(clock_.GameDelta()), static_cast<float>(clock_.RealDelta()));
  scene.LateUpdatePass();             // 8. LateUpdate
  RenderPipeline* pipeline = rendering ? rendering->Pipeline() : nullptr;
  if (pipeline) pipeline->RenderStep();  // 9. render: cameras by depth,
  if (widgets && widgets->Installed()) widgets->Render();  //    panels by depth,
  hooks_.render.Raise();              //    outside listeners,
  if (pipeline) pipeline->BeginGui(); //    then immediate-mode text
  scene.GuiPass();
  if (audio) audio->Step();           // 10. audio: voices that ended this frame retire;
  if (pipeline) pipeline->PresentStep();  //     present (window) or nothing (headless)
  hooks_.present.Raise();
  scene.Tasks().ResumeEndOfFramePass();  // 11. tasks waiting for the end of the frame
  scene.FlushDestroys();              // 12. deferred destroys
}

void Engine::InstallStandardModules(RenderDevice* device, bool headless) {
  PhysicsWorld::Install(*this);
  TweenRunner::Install(*this);
  Audio::Install(*this, headless);
  if (device) RenderPipeline::Install(*this, *device);
  readsOnMainThread_ = device == nullptr;
  WidgetSystem::Install(*this);
  Input::Install(*this);
}

void Engine::ShutdownStandardModules() {
  Audio::Shutdown();
  Vibration::Shutdown();
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  CurrentScope scope(this);
  paused_ = paused;
  scene_->BroadcastPause(paused);
}

void Engine::Quit() {
  CurrentScope scope(this);
  if (!quitDone_) {
    quitDone_ = true;
    scene_->BroadcastQuit();
    onQuit_.Raise();
  }
  quitRequested_ = true;
}

}  // namespace engine
