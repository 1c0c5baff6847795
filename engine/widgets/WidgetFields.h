/*
 * Supplies what a widget's source file needs to register its type for templates. The enum tables
 * turn enum values into JSON strings and back, and the function template binds the shared keys to
 * a widget's accessors. A widget's registration calls WidgetFields first and then adds its own
 * keys, as UISprite does.
 */
#pragma once
// The template side of the widgets: the JSON names of their enums and the fields every widget
// shares. Each widget's own .cpp registers it with these.
#include <nlohmann/json.hpp>

#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

// A new enumerator needs a pair here too: values missing from a table are written and read as its
// first pair. For UILabelEffect that is None, for UITextAlign it is Left.
NLOHMANN_JSON_SERIALIZE_ENUM(UIAnchor, {{UIAnchor::None, "None"}, {UIAnchor::Parent, "Parent"}, {UIAnchor::Screen, "Screen"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UISpriteType,
                             {{UISpriteType::Simple, "Simple"}, {UISpriteType::Sliced, "Sliced"}, {UISpriteType::Filled, "Filled"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UIFillDirection, {{UIFillDirection::Horizontal, "Horizontal"},
                                               {UIFillDirection::Vertical, "Vertical"},
                                               {UIFillDirection::Radial360, "Radial360"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UITextAlign, {{UITextAlign::Left, "Left"}, {UITextAlign::Center, "Center"}, {UITextAlign::Right, "Right"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UILabelOverflow, {{UILabelOverflow::ShrinkContent, "ShrinkContent"},
                                               {UILabelOverflow::ClampContent, "ClampContent"},
                                               {UILabelOverflow::ResizeFreely, "ResizeFreely"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UILabelEffect,
                             {{UILabelEffect::None, "None"}, {UILabelEffect::Shadow, "Shadow"}, {UILabelEffect::Outline, "Outline"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UIGridArrangement,
                             {{UIGridArrangement::Horizontal, "Horizontal"}, {UIGridArrangement::Vertical, "Vertical"}})

// The fields every widget shares.
template <typename W>
void WidgetFields(ComponentFields<W>& t) {
  // W has to offer all these accessors, inherited or its own. Values pass through the setters, so
  // any clamping or marking done there also applies to loaded templates.
  t.Property("size", &W::Size, &W::SetSize);
  t.Property("pivot", &W::Pivot, &W::SetPivot);
  t.Property("anchor", &W::AnchorTarget, &W::SetAnchorTarget);
  t.Property("anchorMin", &W::AnchorMin, &W::SetAnchorMin);
  t.Property("anchorMax", &W::AnchorMax, &W::SetAnchorMax);
  t.Property("color", &W::GetColor, &W::SetColor);
  t.Property("depth", &W::Depth, &W::SetDepth);
}

}  // namespace engine
