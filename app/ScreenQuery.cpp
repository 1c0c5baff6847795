/*
 * Lookups that chain from a named panel to an object below it, to a button that can be pressed, to
 * its pixel; a null from one step passes through the next, so callers can nest them unchecked.
 */
#include "app/ScreenQuery.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UIWidget.h"
#include "framework/FrameWork.h"
#include "ui/UISystem.h"

namespace reef::app {

engine::GameObject* Panel(std::string_view name) { return FrameWork::gUI ? FrameWork::gUI->Find(name) : nullptr; }

bool Shown(const engine::GameObject* o) { return o && o->ActiveInHierarchy(); }

bool Shown(std::string_view panel) { return Shown(Panel(panel)); }

engine::GameObject* Below(engine::GameObject* o, std::string_view path) {
  if (!o) return nullptr;
  engine::Transform* t = o->GetTransform().Find(path);
  return t ? &t->GetGameObject() : nullptr;
}

engine::UIButton* Pressable(engine::GameObject* root, std::string_view path) {
  engine::GameObject* o = Below(root, path);
  // Shown is false for null too, so this also guards the dereference below when the path finds
  // nothing.
  if (!Shown(o)) return nullptr;
  engine::UIButton* b = o->GetComponent<engine::UIButton>();
  // Being shown is not enough: both enabled checks must pass.
  return b && b->IsEnabled() && b->Enabled() ? b : nullptr;
}

std::optional<SDL_Point> ClickPoint(const engine::UIButton& button) {
  const auto* widget = button.GetGameObject().GetComponent<engine::UIWidget>();
  // Empty without a widget on the button's own object.
  return widget ? widget->ScreenCentre() : std::nullopt;
}

}  // namespace reef::app
