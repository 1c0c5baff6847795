#pragma once
// UIRoot: the top of an interface tree ("UI Root" in the first scene). It maps a virtual
// resolution (1280 × 720 by default; 960 × 1280 on a portrait output, so that text keeps its size on
// a phone held upright) onto the output: the scale keeps the whole reference area visible and the
// virtual size grows along the longer side, so anchored widgets follow the screen
// edges at any aspect ratio. Each frame it lays out its panels and widgets, sorts them by panel
// depth then widget depth, draws them, and answers hit tests for the input routing.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UIWidget;
class UIPanel;
class UIBatch;
class WidgetSystem;
struct UIDrawTarget;

class UIRoot : public Behaviour {
  ENGINE_COMPONENT(UIRoot)
 public:
  UIRoot() = default;
  UIRoot(const UIRoot& o);
  ~UIRoot() override;
  void OnAttach() override;

  // Every root of an engine, in creation order: engine.Widgets().Roots().

  int ReferenceWidth() const { return referenceWidth_; }
  void SetReferenceWidth(int w) { referenceWidth_ = w > 0 ? w : 1; }
  int ReferenceHeight() const { return referenceHeight_; }
  void SetReferenceHeight(int h) { referenceHeight_ = h > 0 ? h : 1; }
  // The reference of an output taller than it is wide.
  int PortraitReferenceWidth() const { return portraitWidth_; }
  void SetPortraitReferenceWidth(int w) { portraitWidth_ = w > 0 ? w : 1; }
  int PortraitReferenceHeight() const { return portraitHeight_; }
  void SetPortraitReferenceHeight(int h) { portraitHeight_ = h > 0 ? h : 1; }
  // The output is taller than it is wide (the portrait reference and layouts apply).
  bool Portrait() const { return screen_.y > screen_.x; }

  // Output size in pixels (the render device's, or set by tests).
  Vector2 ScreenSize() const { return screen_; }
  void SetScreenSize(Vector2 pixels);
  // Output pixels per interface unit, and the screen in interface units.
  float Scale() const;
  Vector2 VirtualSize() const;
  Vector2 ScreenToUI(Vector2 pixel) const;
  Vector2 UIToScreen(Vector2 ui) const;

  // Lays out every active widget under the root (world rectangles, alphas, clips, order).
  void Layout();
  // Draws the last layout (panels by depth, widgets by depth) and flushes the batch.
  void Draw(UIBatch& batch, const UIDrawTarget& target);
  // The top-most widget under `point` (interface units) whose panel clip contains it; with
  // interactiveOnly, only widgets whose object has an interactive component count.
  UIWidget* HitTest(Vector2 point, bool interactiveOnly = true) const;

  // The last layout's widgets in drawing order (first drawn first).
  struct Item {
    UIWidget* widget;
    UIPanel* panel;
    int panelRank;
    int seq;
  };
  const std::vector<Item>& DrawOrder() const { return items_; }

 private:
  struct Context;
  void Visit(GameObject& object, const Context& parent);
  struct PanelEntry {
    UIPanel* panel;
    int seq;
  };
  WidgetSystem* widgets_ = nullptr;  // the engine's, once attached
  int referenceWidth_ = 1280;
  int referenceHeight_ = 720;
  int portraitWidth_ = 960;
  int portraitHeight_ = 1280;
  Vector2 screen_{1280, 720};
  std::vector<Item> items_;
  std::vector<PanelEntry> panels_;
  int seq_ = 0;
};

}  // namespace engine
