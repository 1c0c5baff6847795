// Template registration of every widget component (field names as they appear in panel JSON).
#include <nlohmann/json.hpp>

#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/TweenAlpha.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICenterOnChild.h"
#include "engine/widgets/UIEventListener.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UISprite.h"
#include "engine/widgets/UIToggle.h"

namespace engine {

// These tables convert enums to and from their JSON strings, and have to stand in the enums' own
// namespace for the JSON library to find them. A string that matches no entry reads as the first
// pair, so "Middle" as an anchor becomes None. The order of the pairs therefore matters: an
// unknown fill direction becomes Horizontal, although a new UISprite starts with Radial360.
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

namespace {
// The fields every widget shares.
template <typename W>
void WidgetFields(ComponentFields<W>& t) {
  // Going through W lets one list serve every widget type that has these getters and setters. The
  // quoted keys are the template format: renaming one breaks existing panels, while a renamed
  // method only needs its pointer changed here.
  t.Property("size", &W::Size, &W::SetSize);
  t.Property("pivot", &W::Pivot, &W::SetPivot);
  t.Property("anchor", &W::AnchorTarget, &W::SetAnchorTarget);
  t.Property("anchorMin", &W::AnchorMin, &W::SetAnchorMin);
  t.Property("anchorMax", &W::AnchorMax, &W::SetAnchorMax);
  t.Property("color", &W::GetColor, &W::SetColor);
  t.Property("depth", &W::Depth, &W::SetDepth);
}
}  // namespace

// A root takes only its reference size from a template, without the shared widget fields.
ENGINE_REGISTER_COMPONENT(UIRoot, t) {
  t.Property("referenceWidth", &UIRoot::ReferenceWidth, &UIRoot::SetReferenceWidth);
  t.Property("referenceHeight", &UIRoot::ReferenceHeight, &UIRoot::SetReferenceHeight);
}

// The panel's depth and alpha are its own properties, bound to UIPanel's accessors and not to the
// shared widget list.
ENGINE_REGISTER_COMPONENT(UIPanel, t) {
  t.Property("depth", &UIPanel::Depth, &UIPanel::SetDepth);
  t.Property("alpha", &UIPanel::Alpha, &UIPanel::SetAlpha);
  t.Property("clipping", &UIPanel::Clipping, &UIPanel::SetClipping);
  t.Property("clipRect", &UIPanel::ClipRect, &UIPanel::SetClipRect);
}

// The plain widget adds nothing to the shared fields.
ENGINE_REGISTER_COMPONENT(UIWidget, t) { WidgetFields(t); }

ENGINE_REGISTER_COMPONENT(UISprite, t) {
  WidgetFields(t);
  // The setter only marks the name as unresolved, so a template can load before the sprite is
  // looked up; a wrong name shows up at first use.
  t.Property("sprite", &UISprite::SpriteName, &UISprite::SetSpriteName);
  t.Property("type", &UISprite::Type, &UISprite::SetType);
  t.Property("fillDirection", &UISprite::FillDirection, &UISprite::SetFillDirection);
  // Goes through the clamping setter, so 1.5 in a template is stored as 1.
  t.Property("fillAmount", &UISprite::FillAmount, &UISprite::SetFillAmount);
  t.Property("invert", &UISprite::Invert, &UISprite::SetInvert);
}

ENGINE_REGISTER_COMPONENT(UILabel, t) {
  WidgetFields(t);
  // The lambda gives the property a setter that takes just the string and hands it to SetText.
  t.Property("text", &UILabel::Text, [](UILabel& l, const std::string& s) { l.SetText(s); });
  t.Property("fontSize", &UILabel::FontSize, &UILabel::SetFontSize);
  t.Property("alignment", &UILabel::Alignment, &UILabel::SetAlignment);
  // Overflow, alignment and effect are enums, read by name through the tables above.
  t.Property("overflow", &UILabel::Overflow, &UILabel::SetOverflow);
  t.Property("effect", &UILabel::Effect, &UILabel::SetEffect);
  t.Property("effectColor", &UILabel::EffectColor, &UILabel::SetEffectColor);
  t.Property("effectDistance", &UILabel::EffectDistance, &UILabel::SetEffectDistance);
}

// The shared widget fields are not part of a button's entry; it carries its enabled state and the
// colours for its other states.
ENGINE_REGISTER_COMPONENT(UIButton, t) {
  t.Property("isEnabled", &UIButton::IsEnabled, &UIButton::SetIsEnabled);
  t.Property("hoverColor", &UIButton::HoverColor, &UIButton::SetHoverColor);
  t.Property("pressedColor", &UIButton::PressedColor, &UIButton::SetPressedColor);
  t.Property("disabledColor", &UIButton::DisabledColor, &UIButton::SetDisabledColor);
}

ENGINE_REGISTER_COMPONENT(UIToggle, t) {
  // Passing false for notify means that loading a template updates the checkmark without raising
  // onChange, as the player has changed nothing.
  t.Property("value", &UIToggle::Value, [](UIToggle& g, bool v) { g.Set(v, false); });
  // The checkmark is a pointer to another widget, so it is registered as a reference and not as a
  // plain value.
  t.Reference("checkmark", &UIToggle::checkmark);
}

ENGINE_REGISTER_COMPONENT(UIProgressBar, t) {
  t.Property("value", &UIProgressBar::Value, &UIProgressBar::SetValue);
  t.Reference("foreground", &UIProgressBar::foreground);
  t.Reference("thumb", &UIProgressBar::thumb);
}

// UISlider derives from UIProgressBar and lists the same three keys; the accessors and pointers
// named here are the inherited ones.
ENGINE_REGISTER_COMPONENT(UISlider, t) {
  t.Property("value", &UISlider::Value, &UISlider::SetValue);
  t.Reference("foreground", &UISlider::foreground);
  t.Reference("thumb", &UISlider::thumb);
}

ENGINE_REGISTER_COMPONENT(UIScrollView, t) {
  t.Reference("content", &UIScrollView::content);
  // Field names the member itself with no accessor pair, so there is no setter here to clamp or
  // react to the value.
  t.Field("dampen", &UIScrollView::dampen);
}

ENGINE_REGISTER_COMPONENT(UICenterOnChild, t) { t.Field("springStrength", &UICenterOnChild::springStrength); }

ENGINE_REGISTER_COMPONENT(UIGrid, t) {
  t.Field("cellWidth", &UIGrid::cellWidth);
  t.Field("cellHeight", &UIGrid::cellHeight);
  // The arrangement is written as "Horizontal" or "Vertical"; the other grid settings have no name
  // table here.
  t.Field("arrangement", &UIGrid::arrangement);
  t.Field("maxPerLine", &UIGrid::maxPerLine);
  t.Field("hideInactive", &UIGrid::hideInactive);
}

// All the tween's settings are bound as members, so a range check on the duration or delay would
// have to be made where they are used.
ENGINE_REGISTER_COMPONENT(TweenAlpha, t) {
  t.Field("from", &TweenAlpha::from);
  t.Field("to", &TweenAlpha::to);
  t.Field("duration", &TweenAlpha::duration);
  t.Field("delay", &TweenAlpha::delay);
  t.Field("ignoreTimeScale", &TweenAlpha::ignoreTimeScale);
}

// The empty body still registers the type, with no keys to set on it.
ENGINE_REGISTER_COMPONENT(UIEventListener, t) {}

}  // namespace engine
