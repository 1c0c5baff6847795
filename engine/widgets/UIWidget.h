#pragma once
// UIWidget: the base of everything drawn by the widget toolkit. It owns a rectangle (size and
// pivot around its transform's position), optional anchors to its parent's rectangle or to the
// screen edges, a colour with alpha, and a depth within its panel. The UIRoot lays widgets out
// each frame and fills in their world rectangle, final alpha and panel. A plain UIWidget draws
// nothing: it is the hit area of scroll views and event listeners.
//
// Interface space: virtual pixels of the UIRoot, x right, y up; a widget's position is its
// transform's local position, relative to its parent widget's pivot (or to its anchor).
#include <SDL2/SDL.h>

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UIPanel;
class UIBatch;
struct UIDrawTarget;

enum class UIAnchor {
  None,    // at the parent's pivot point, offset by the local position
  Parent,  // anchorMin / anchorMax inside the parent widget's rectangle
  Screen,  // anchorMin / anchorMax inside the screen
};

class UIWidget : public Behaviour {
  ENGINE_COMPONENT(UIWidget)
 public:
  UIWidget() = default;
  UIWidget(const UIWidget& o);
  ~UIWidget() override;

  Vector2 Size() const { return size_; }
  void SetSize(Vector2 size) { size_ = size; }
  float Width() const { return size_.x; }
  float Height() const { return size_.y; }
  // Pivot in the rectangle: (0, 0) bottom-left, (0.5, 0.5) centre, (1, 1) top-right.
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot) { pivot_ = pivot; }

  // With an anchor, anchorMin / anchorMax are fractions of the anchor rectangle; where they
  // differ on an axis the widget stretches with it and its size on that axis is added to the span.
  UIAnchor AnchorTarget() const { return anchor_; }
  void SetAnchorTarget(UIAnchor anchor) { anchor_ = anchor; }
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // The alpha of the colour; it multiplies the alpha of every widget below this one.
  float Alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = Clamp01(a); }
  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }

  // Tint set by a button's state (hover, pressed, disabled), multiplied with the colour.
  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }

  // Results of the last layout.
  const Rect& WorldRect() const { return rect_; }
  // The centre of the last layout's rectangle in output pixels (where a finger presses the
  // widget); none when the widget is under no UIRoot.
  std::optional<SDL_Point> ScreenCentre() const;
  Vector2 WorldScale() const { return worldScale_; }
  float FinalAlpha() const { return finalAlpha_; }
  UIPanel* Panel() const { return panel_; }
  bool WasLaidOut() const { return laidOut_; }
  // The drawn colour: colour × tint with the final alpha.
  Color DrawColor() const;

  // The widget's look changed (sprite, fill); kept for callers that mark a redraw.
  void MarkAsChanged() {}

  // Layout and drawing (the UIRoot calls these). PrepareLayout may change the size (labels
  // that resize to their text); Fill adds the widget's geometry to the batch.
  virtual void PrepareLayout(const UIDrawTarget& /*target*/) {}
  virtual void Fill(UIBatch& /*batch*/, const UIDrawTarget& /*target*/, const SDL_Rect* /*clip*/) {}

 protected:
  Vector2 size_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
  UIAnchor anchor_ = UIAnchor::None;
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Color color_ = Color::White();
  int depth_ = 0;
  Color tint_ = Color::White();

 private:
  friend class UIRoot;
  Rect rect_{};
  Vector2 worldScale_{1, 1};
  float finalAlpha_ = 1;
  UIPanel* panel_ = nullptr;
  bool laidOut_ = false;
};

}  // namespace engine
