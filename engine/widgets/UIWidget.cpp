/*
 * Holds the copying, teardown and colour of the widget base, and maps its laid-out centre to the
 * screen through the nearest root.
 */
#include "engine/widgets/UIWidget.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/UIInput.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

// Layout results are not copied: a copy keeps the default rectangle, panel and laid-out flag until
// its own layout.
UIWidget::UIWidget(const UIWidget& o)
    : Behaviour(o),
      size_(o.size_),
      pivot_(o.pivot_),
      anchor_(o.anchor_),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      color_(o.color_),
      depth_(o.depth_),
      tint_(o.tint_) {}

UIWidget::~UIWidget() { UIInput::Forget(this); }

Color UIWidget::DrawColor() const {
  Color c = color_ * tint_;
  // Replaces the product's alpha: a final alpha of 0.5 with a tint alpha of 0.5 draws at 0.25.
  c.a = finalAlpha_ * tint_.a;
  return c;
}

std::optional<SDL_Point> UIWidget::ScreenCentre() const {
  const UIRoot* root = GetGameObject().GetComponentInParent<UIRoot>();
  if (!root) return std::nullopt;
  const Vector2 p = root->UIToScreen({rect_.x + rect_.width * 0.5f, rect_.y + rect_.height * 0.5f});
  return SDL_Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

ENGINE_REGISTER_COMPONENT(UIWidget, t) { WidgetFields(t); }

}  // namespace engine
