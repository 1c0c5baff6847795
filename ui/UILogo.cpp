/*
 * Fades the start-up logo out once and then destroys it: Awake finds the panel, Start launches the
 * task, and the tween's completion callback removes the object.
 */
#include "ui/UILogo.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/UIPanel.h"
#include "framework/gmUtility.h"

namespace reef {

void UILogo::Awake() { panel = gmUtility::GetComponent<engine::UIPanel>(&GetGameObject()); }

void UILogo::Start() { StartTask(ShowLogo(), "UILogo.ShowLogo"); }

engine::Task UILogo::ShowLogo() {
  co_await engine::WaitSeconds{1.0f};
  engine::GameObject* go = &GetGameObject();
  // With no panel to fade, the object goes right after the wait.
  if (!panel) {
    engine::Destroy(go);
    co_return;
  }
  engine::UIPanel* p = panel;
  engine::Tween::Alpha(
      *p, [p] { return p->Alpha(); }, [p](float a) { p->SetAlpha(a); }, 0.0f, 0.3f)
      .SetEase(engine::Ease::Linear)
      .OnComplete([go] { engine::Destroy(go); });
}

ENGINE_REGISTER_COMPONENT(UILogo, t) {}

}  // namespace reef
