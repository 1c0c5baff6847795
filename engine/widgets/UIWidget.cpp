/*
 * Handles a widget's copying, destruction and drawn colour.
 */
#include "engine/widgets/UIWidget.h"

#include "engine/widgets/UIInput.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

// Layout results are left out, so a copy has no panel until it is laid out itself.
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
  // Replaces the product's alpha: finalAlpha_ stands in for color_.a.
  c.a = finalAlpha_ * tint_.a;
  return c;
}

ENGINE_REGISTER_COMPONENT(UIWidget, t) { WidgetFields(t); }

}  // namespace engine
