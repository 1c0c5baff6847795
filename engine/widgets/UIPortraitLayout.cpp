/*
 * Switches an object's position, size, anchors, panel clip and font size between a landscape and a
 * portrait set. Apply compares the root's orientation with the set in use, and Take writes the
 * chosen set to whichever components the object has.
 */
#include "engine/widgets/UIPortraitLayout.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIRoot.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UIPortraitLayout::Apply() {
  const UIRoot* root = GetGameObject().GetComponentInParent<UIRoot>();
  if (!root) return;
  const int want = root->Portrait() ? 1 : 0;
  if (want == applied_) return;
  UIWidget* w = GetComponent<UIWidget>();
  // applied_ starts as landscape, so this first runs on the first switch to portrait, while the
  // object still holds its own values.
  if (!saved_) {
    const UIPanel* panel = GetComponent<UIPanel>();
    const UILabel* label = GetComponent<UILabel>();
    landscape_ = {GetTransform().LocalPosition(), w ? w->Size() : Vector2{}, w ? w->AnchorMin() : Vector2{},
                  w ? w->AnchorMax() : Vector2{}, panel ? panel->ClipRect() : Rect{}, label ? label->FontSize() : 0};
    saved_ = true;
  }
  if (want == 1) {
    // Starting from the landscape set leaves every value without a portrait override unchanged.
    Set portrait = landscape_;
    portrait.position = position;
    // One positive axis is enough for both to be taken: (300, 0) gives a height of 0.
    if (size.x > 0 || size.y > 0) {
      portrait.size = size;
      portrait.clip.width = size.x;
      portrait.clip.height = size.y;
    }
    if (anchors) {
      portrait.anchorMin = anchorMin;
      portrait.anchorMax = anchorMax;
    }
    if (fontSize > 0) portrait.fontSize = fontSize;
    Take(portrait, w);
  } else {
    Take(landscape_, w);
  }
  applied_ = want;
}

void UIPortraitLayout::Take(const Set& s, UIWidget* w) {
  GetTransform().SetLocalPosition(s.position);
  if (UIPanel* panel = GetComponent<UIPanel>()) panel->SetClipRect(s.clip);
  // The saved font size is 0 when there was no label.
  if (UILabel* label = GetComponent<UILabel>(); label && s.fontSize > 0) label->SetFontSize(s.fontSize);
  if (!w) return;
  w->SetSize(s.size);
  w->SetAnchorMin(s.anchorMin);
  w->SetAnchorMax(s.anchorMax);
}

ENGINE_REGISTER_COMPONENT(UIPortraitLayout, t) {
  t.Field("position", &UIPortraitLayout::position);
  t.Field("size", &UIPortraitLayout::size);
  t.Field("anchors", &UIPortraitLayout::anchors);
  t.Field("anchorMin", &UIPortraitLayout::anchorMin);
  t.Field("anchorMax", &UIPortraitLayout::anchorMax);
  t.Field("fontSize", &UIPortraitLayout::fontSize);
}

}  // namespace engine
