/*
 * Runs the widget step of a frame: asks the target source for a renderer, then lays out and draws
 * each active root in list order, or only lays them out when there is none. One batch and one
 * target are shared by all roots, and the target is refilled for each root just before it draws.
 */
#include "engine/widgets/WidgetSystem.h"

#include "engine/core/Engine.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/widgets/UIFonts.h"
#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/UIRoot.h"

namespace engine {

WidgetSystem& Engine::Widgets() { return Module<WidgetSystem>(Slot::Widgets); }

WidgetSystem::WidgetSystem(Engine& engine)
    : input_(engine.Events(), roots_), fonts_(std::make_unique<UIFonts>()), glyphs_(std::make_unique<UIGlyphAtlas>()) {
  // Draws on the engine's render device (the window's, or the offscreen one headless).
  RenderRegistry& rendering = engine.Rendering();
  // Asks the registry for its device on each call instead of keeping the device, so a replaced or
  // absent one is noticed. The registry is held by reference and must outlive this function.
  source_ = [&rendering](SDL_Renderer*& renderer, std::weak_ptr<void>& lifetime, SDL_Surface*& pixels) {
    RenderDevice* device = rendering.Device();
    if (!device) return false;
    renderer = device->Renderer();
    lifetime = device->Lifetime();
    pixels = device->SoftwareSurface();
    return true;
  };
}

// Defined here, where UIFonts and UIGlyphAtlas are complete types, as their unique_ptr members
// need for deletion.
WidgetSystem::~WidgetSystem() = default;

WidgetSystem& WidgetSystem::Install(Engine& engine) {
  WidgetSystem& system = engine.Widgets();
  system.installed_ = true;
  return system;
}

void WidgetSystem::LayoutRoots() {
  for (UIRoot* root : roots_)
    if (root->GetGameObject().ActiveInHierarchy() && root->Enabled()) root->Layout();
}

void WidgetSystem::Render() {
  SDL_Renderer* renderer = nullptr;
  std::weak_ptr<void> lifetime;
  SDL_Surface* pixels = nullptr;
  // A source may report success and still leave the renderer null; that case also falls back to
  // layout alone.
  if (source_ && source_(renderer, lifetime, pixels) && renderer) {
    DrawRoots(renderer, lifetime, pixels);
  } else {
    LayoutRoots();
  }
}

void WidgetSystem::DrawRoots(SDL_Renderer* renderer, const std::weak_ptr<void>& lifetime, SDL_Surface* pixels) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  // Straight into the pixels only when they are the output itself, at one pixel per unit.
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  // With a render target set, a differing size or a scale other than 1, surface pixels would not
  // match output pixels, so drawing goes through the renderer.
  if (!SoftwareRaster::Supports(pixels) || pixels->w != w || pixels->h != h || SDL_GetRenderTarget(renderer) ||
      scaleX != 1.0f || scaleY != 1.0f)
    pixels = nullptr;
  for (UIRoot* root : roots_) {
    if (!root->GetGameObject().ActiveInHierarchy() || !root->Enabled()) continue;
    // A failed size query leaves 0 by 0; the root then keeps its earlier screen size.
    if (w > 0 && h > 0) root->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    // Layout precedes reading the scale and screen height below and drawing with them.
    root->Layout();
    target_.renderer = renderer;
    target_.lifetime = lifetime;
    target_.scale = root->Scale();
    target_.outputHeight = root->ScreenSize().y;
    target_.pixels = pixels;
    root->Draw(batch_, target_);
  }
}

}  // namespace engine
