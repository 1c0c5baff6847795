#pragma once
// WidgetSystem: one engine's widget toolkit (Engine::Widgets): its UI roots, its pointer routing
// (UIInput, the widget stage of the engine's platform events, ahead of the drag recognizer), and
// the render step that lays out and draws every root after the world cameras, on the render
// target it is given (the engine's render device). Headless without a renderer it still lays
// out, so hit tests work. It keeps the engine's text state: the label fonts and the glyph atlas.
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/widgets/UIDraw.h"
#include "engine/widgets/UIInput.h"

namespace engine {

class Engine;
class UIFonts;
class UIGlyphAtlas;
class UIRoot;

class WidgetSystem {
 public:
  explicit WidgetSystem(Engine& engine);
  WidgetSystem(const WidgetSystem&) = delete;
  WidgetSystem& operator=(const WidgetSystem&) = delete;
  ~WidgetSystem();

  // Puts the widgets into the engine's frame (once; a second call returns the same system): the
  // frame draws them after the cameras.
  static WidgetSystem& Install(Engine& engine);
  bool Installed() const { return installed_; }

  // Where the render step draws: a function asked each frame for the renderer, its lifetime and
  // the software renderer's output surface, if any (by default the engine's render device;
  // false: lay out only).
  using TargetSource = std::function<bool(SDL_Renderer*& renderer, std::weak_ptr<void>& lifetime, SDL_Surface*& pixels)>;
  void SetTargetSource(TargetSource source) { source_ = std::move(source); }

  // Lays out and draws every root on `renderer` (the render step calls it).
  void Render();
  // `pixels`: the software renderer's output, which quads may be copied straight into.
  void DrawRoots(SDL_Renderer* renderer, const std::weak_ptr<void>& lifetime, SDL_Surface* pixels = nullptr);
  void LayoutRoots();

  // Every root of this engine, in creation order.
  const std::vector<UIRoot*>& Roots() const { return roots_; }
  UIInput& Input() { return input_; }
  UIBatch& Batch() { return batch_; }
  // The label fonts and their glyphs (UITextLayout, UILabel), kept while the engine lives.
  UIFonts& Fonts() { return *fonts_; }
  UIGlyphAtlas& Glyphs() { return *glyphs_; }

 private:
  friend class UIRoot;
  std::vector<UIRoot*> roots_;  // before input_, which keeps a reference to it
  UIInput input_;
  UIBatch batch_;
  UIDrawTarget target_;
  TargetSource source_;
  std::unique_ptr<UIFonts> fonts_;        // before the glyphs, whose faces it owns
  std::unique_ptr<UIGlyphAtlas> glyphs_;
  bool installed_ = false;  // drawn by the engine's frame
};

}  // namespace engine
