#pragma once
// WidgetSystem: puts the widget toolkit into an engine's frame. Its input routing (UIInput) joins
// the platform events before the drag recognizer; its render step lays out and draws every
// UIRoot after the world cameras, on the render target it is given (the render device's
// renderer). Headless without a renderer it still lays out, so hit tests work.
#include <SDL2/SDL.h>

#include <functional>
#include <memory>

#include "engine/widgets/UIDraw.h"
#include "engine/widgets/UIInput.h"

namespace engine {

class Engine;

class WidgetSystem {
 public:
  // Installs once per engine (a second call returns the same system); lives as long as the
  // engine's frame hooks. Install it after the render pipeline (widgets draw over the cameras)
  // and before Input::Install (widgets see the pointer before the drag recognizer).
  static WidgetSystem& Install(Engine& engine);
  static WidgetSystem* Current();

  // Where the render step draws: a function asked each frame for the renderer and its lifetime
  // (by default the current RenderDevice; false: lay out only).
  using TargetSource = std::function<bool(SDL_Renderer*& renderer, std::weak_ptr<void>& lifetime)>;
  void SetTargetSource(TargetSource source) { source_ = std::move(source); }

  // Lays out and draws every root on `renderer` (the render step calls it).
  void Render();
  void DrawRoots(SDL_Renderer* renderer, const std::weak_ptr<void>& lifetime);
  void LayoutRoots();

  UIInput& Input() { return input_; }
  UIBatch& Batch() { return batch_; }

  WidgetSystem() = default;
  WidgetSystem(const WidgetSystem&) = delete;
  WidgetSystem& operator=(const WidgetSystem&) = delete;
  ~WidgetSystem();

 private:
  UIInput input_;
  UIBatch batch_;
  UIDrawTarget target_;
  TargetSource source_;
  Engine* engine_ = nullptr;
};

}  // namespace engine
