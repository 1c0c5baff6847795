/*
 * Places the children of an object in cells that run right and down from its origin. Reposition
 * takes the list from GetChildList and sets each local position from the child's index in it.
 * Start does this once; after adding, removing or hiding children the caller has to run Reposition
 * again, as AddChild does not.
 */
#include "engine/widgets/UIGrid.h"

#include "engine/asset/Template.h"
#include "engine/widgets/UIWidget.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UIGrid::GetChildList(std::vector<Transform*>& out) const {
  out.clear();
  for (Transform* child : GetTransform().Children()) {
    // Tests the child's own flag, so a grid inside a hidden panel can still be laid out.
    if (hideInactive && !child->GetGameObject().ActiveSelf()) continue;
    if (child->GetGameObject().IsDestroyed()) continue;
    out.push_back(child);
  }
}

void UIGrid::Reposition() {
  std::vector<Transform*> children;
  GetChildList(children);
  int i = 0;
  for (Transform* child : children) {
    int along = maxPerLine > 0 ? i % maxPerLine : i;
    int line = maxPerLine > 0 ? i / maxPerLine : 0;
    // Starting from the present position keeps the child's z.
    Vector3 p = child->LocalPosition();
    if (arrangement == UIGridArrangement::Horizontal) {
      p.x = cellWidth * static_cast<float>(along);
      p.y = -cellHeight * static_cast<float>(line);
    } else {
      p.x = cellWidth * static_cast<float>(line);
      p.y = -cellHeight * static_cast<float>(along);
    }
    child->SetLocalPosition(p);
    ++i;
  }
}

GameObject* UIGrid::AddChild(const GameObject& original) {
  GameObject* child = Instantiate(original, &GetTransform());
  // The original is often a hidden sample in the scene, and its copy would otherwise stay hidden.
  child->SetActive(true);
  return child;
}

GameObject* UIGrid::AddChild(const Template& tpl) { return Instantiate(tpl, &GetTransform()); }

ENGINE_REGISTER_COMPONENT(UIGrid, t) {
  t.Field("cellWidth", &UIGrid::cellWidth);
  t.Field("cellHeight", &UIGrid::cellHeight);
  t.Field("arrangement", &UIGrid::arrangement);
  t.Field("maxPerLine", &UIGrid::maxPerLine);
  t.Field("hideInactive", &UIGrid::hideInactive);
}

}  // namespace engine
