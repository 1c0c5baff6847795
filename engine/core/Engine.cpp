#include "engine/core/Engine.h"

#include "engine/core/Time.h"

namespace engine {

Engine::Engine() : scene_(std::make_unique<Scene>()) {
  Time::Reset();
  Scene::SetActive(scene_.get());
  instance_ = this;
}

Engine::~Engine() {
  scene_->Clear();
  if (Scene::Active() == scene_.get()) Scene::SetActive(nullptr);
  if (instance_ == this) instance_ = nullptr;
}

void Engine::Run(std::vector<FrameHooks::Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) steps[i]();
}

void Engine::Frame(double realDelta) {
  Scene& scene = *scene_;
  Time::BeginFrame(realDelta);        // 1. clock: real delta (clamped), game delta, game time
  Run(hooks_.input);                  // 2. input: events → widgets → drags → Translate
  scene.StartPass();                  // 3. Start of behaviours not yet started
  Run(hooks_.physics);                // 4. physics: trigger enter / exit
  scene.UpdatePass();                 // 5. Update
  scene.Tasks().ResumeFramePass();    // 6. tasks: next frame, seconds, conditions
  Run(hooks_.tweens);                 // 7. tweens advance
  scene.LateUpdatePass();             // 8. LateUpdate
  Run(hooks_.render);                 // 9. render: cameras by depth, panels by depth,
  Run(hooks_.gui);                    //    then immediate-mode text
  scene.GuiPass();
  Run(hooks_.present);                // 10. present (window) or nothing (headless)
  scene.Tasks().ResumeEndOfFramePass();  // 11. tasks waiting for the end of the frame
  scene.FlushDestroys();              // 12. deferred destroys
}

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  scene_->BroadcastPause(paused);
}

void Engine::Quit() {
  if (!quitDone_) {
    quitDone_ = true;
    scene_->BroadcastQuit();
    onQuit_.Raise();
  }
  quitRequested_ = true;
}

}  // namespace engine
