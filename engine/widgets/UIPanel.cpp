/*
 * Registers the panel's settings through its getters and setters, so an alpha set by property is
 * also clamped to 0..1.
 */
#include "engine/widgets/UIPanel.h"

#include "engine/widgets/WidgetFields.h"

namespace engine {


ENGINE_REGISTER_COMPONENT(UIPanel, t) {
  t.Property("depth", &UIPanel::Depth, &UIPanel::SetDepth);
  t.Property("alpha", &UIPanel::Alpha, &UIPanel::SetAlpha);
  t.Property("clipping", &UIPanel::Clipping, &UIPanel::SetClipping);
  t.Property("clipRect", &UIPanel::ClipRect, &UIPanel::SetClipRect);
}

}  // namespace engine
