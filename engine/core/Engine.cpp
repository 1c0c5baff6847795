#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

namespace {
// Live engines, oldest first: when the current one goes, the newest remaining one is current.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> live;
  return live;
}
}  // namespace

class Engine::CurrentScope {
 public:
  explicit CurrentScope(Engine* e) : previous_(current_) { current_ = e; }
  ~CurrentScope() {
    auto& live = LiveEngines();
    // The previous one may have gone during the frame.
    current_ = std::find(live.begin(), live.end(), previous_) != live.end() ? previous_
               : live.empty()                                                 ? nullptr
                                                                              : live.back();
  }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  Engine* previous_;
};

Engine::Engine() : scene_(std::make_unique<Scene>(*this, clock_)) {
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
  }
  auto& live = LiveEngines();
  std::erase(live, this);
  if (current_ == this) current_ = live.empty() ? nullptr : live.back();
}

void Engine::Frame(double realDelta) {
  CurrentScope scope(this);
  Scene& scene = *scene_;
  clock_.BeginFrame(realDelta);       // 1. clock: real delta (clamped), game delta, game time
  hooks_.poll.Raise();                // 2. input: the window's events, each to the widgets first,
                                      //    then to the drags when no widget took it (PlatformEvents)
  hooks_.input.Raise();               //    the drag recognizer's delta → Translate
  scene.StartPass();                  // 3. Start of behaviours not yet started
  hooks_.physics.Raise();             // 4. physics: trigger enter / exit
  scene.UpdatePass();                 // 5. Update
  scene.Tasks().ResumeFramePass();    // 6. tasks: next frame, seconds, conditions
  hooks_.tweens.Raise();              // 7. tweens advance
  scene.LateUpdatePass();             // 8. LateUpdate
  hooks_.render.Raise();              // 9. render: cameras by depth, panels by depth,
  hooks_.gui.Raise();                 //    then immediate-mode text
  scene.GuiPass();
  hooks_.audio.Raise();               // 10. audio: voices that ended this frame retire;
  hooks_.present.Raise();             //     present (window) or nothing (headless)
  scene.Tasks().ResumeEndOfFramePass();  // 11. tasks waiting for the end of the frame
  scene.FlushDestroys();              // 12. deferred destroys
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
