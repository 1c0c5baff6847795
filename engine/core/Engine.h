#pragma once
// Engine: owns the scene and writes the order of one frame in one place (Frame). Later layers
// (input, physics, tweens, rendering, presenting) plug their steps in through FrameHooks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

struct FrameHooks {
  using Step = std::function<void()>;
  std::vector<Step> input;    // platform events → widgets → drag recognizer → translations
  std::vector<Step> physics;  // trigger enter / exit
  std::vector<Step> tweens;   // game-clock and real-time tweens
  std::vector<Step> render;   // cameras by depth, then panels by depth
  std::vector<Step> gui;      // immediate-mode text (OnGUI) target set-up, before the GUI pass
  std::vector<Step> present;  // window present (nothing headless)
};

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine* Instance() { return instance_; }

  Scene& GetScene() { return *scene_; }
  FrameHooks& Hooks() { return hooks_; }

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
  static void Run(std::vector<FrameHooks::Step>& steps);
  std::unique_ptr<Scene> scene_;
  FrameHooks hooks_;
  Event<> onQuit_;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDone_ = false;
  static inline Engine* instance_ = nullptr;
};

}  // namespace engine
