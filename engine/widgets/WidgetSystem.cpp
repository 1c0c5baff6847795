#include "engine/widgets/WidgetSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/widgets/UIRoot.h"

namespace engine {

namespace {
WidgetSystem* g_current = nullptr;
}

WidgetSystem* WidgetSystem::Current() { return g_current; }

WidgetSystem& WidgetSystem::Install(Engine& engine) {
  if (g_current && g_current->engine_ == &engine) return *g_current;
  // Owned by the render step's closure: it goes when the engine's hooks go.
  auto system = std::make_shared<WidgetSystem>();
  system->engine_ = &engine;
  g_current = system.get();
  // Draws on the current render device (the window's, or the offscreen one headless).
  system->source_ = [](SDL_Renderer*& renderer, std::weak_ptr<void>& lifetime) {
    RenderDevice* device = RenderDevice::Current();
    if (!device) return false;
    renderer = device->Renderer();
    lifetime = device->Lifetime();
    return true;
  };
  engine.Hooks().render.push_back([system] { system->Render(); });
  return *system;
}

WidgetSystem::~WidgetSystem() {
  if (g_current == this) g_current = nullptr;
}

void WidgetSystem::LayoutRoots() {
  for (UIRoot* root : UIRoot::Roots())
    if (root->GetGameObject().ActiveInHierarchy() && root->Enabled()) root->Layout();
}

void WidgetSystem::Render() {
  SDL_Renderer* renderer = nullptr;
  std::weak_ptr<void> lifetime;
  if (source_ && source_(renderer, lifetime) && renderer) {
    DrawRoots(renderer, lifetime);
  } else {
    LayoutRoots();
  }
}

void WidgetSystem::DrawRoots(SDL_Renderer* renderer, const std::weak_ptr<void>& lifetime) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  for (UIRoot* root : UIRoot::Roots()) {
    if (!root->GetGameObject().ActiveInHierarchy() || !root->Enabled()) continue;
    if (w > 0 && h > 0) root->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    root->Layout();
    target_.renderer = renderer;
    target_.lifetime = lifetime;
    target_.scale = root->Scale();
    target_.outputHeight = root->ScreenSize().y;
    root->Draw(batch_, target_);
  }
}

}  // namespace engine
