#include "ui/UIBase.h"

#include <algorithm>
#include <climits>

#include <SDL2/SDL_events.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/UIPanel.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "game/GameSystem.h"

namespace reef {

namespace {
// One engine's panels in depth order (UIBase::Panels).
struct PanelDepths {
  std::vector<engine::UIPanel*> panels;
};
}  // namespace

const std::vector<engine::UIPanel*>& UIBase::Panels() {
  static const std::vector<engine::UIPanel*> none;
  engine::Engine* e = engine::Engine::Current();
  const PanelDepths* depths = e ? e->FindContext<PanelDepths>() : nullptr;
  return depths ? depths->panels : none;
}

std::vector<engine::UIPanel*>& UIBase::PanelList() const { return GetEngine().Context<PanelDepths>().panels; }

UIBase::UIBase(const UIBase& o)
    : Behaviour(o), isPopup(o.isPopup), openPause(o.openPause), alphaAnimation(o.alphaAnimation) {}

UIBase::~UIBase() {
  if (enteredIn_)
    if (PanelDepths* depths = enteredIn_->FindContext<PanelDepths>()) std::erase(depths->panels, panel);
}

void UIBase::Awake() {
  panel = gmUtility::GetComponent<engine::UIPanel>(&GetGameObject());
  if (!panel) {
    engine::Log::Error("UIBase: panel '{}' has no UIPanel on its object", GetGameObject().Name());
    return;
  }
  panel->SetDepth(1);
  if (!enteredIn_) {
    PanelList().push_back(panel);
    enteredIn_ = &GetEngine();
  }
}

void UIBase::OnEnable() {
  keys_ = GetEngine().Events().Sdl().Connect([this](engine::PlatformEvent& e) {
    if (e.handled || e.sdl.type != SDL_KEYDOWN) return;
    // One panel routes each key: the top one hands it down the depth order until a panel takes
    // it, so a panel with no use for keys (the loading veil) does not swallow them.
    std::vector<UIBase*> open = EnabledPanelsTopFirst();
    if (open.empty() || open.front() != this) return;
    for (UIBase* p : open) {
      if (p->OnKey(e.sdl.key)) {
        e.handled = true;
        return;
      }
    }
  });
}

void UIBase::OnDisable() { keys_.Reset(); }

bool UIBase::OnKey(const SDL_KeyboardEvent&) { return false; }

std::vector<UIBase*> UIBase::EnabledPanelsTopFirst() const {
  std::vector<UIBase*> open;
  for (engine::UIPanel* p : PanelList()) {
    if (!p->GetGameObject().ActiveInHierarchy()) continue;
    UIBase* ui = p->GetGameObject().GetComponent<UIBase>();
    if (ui && ui->IsActiveAndEnabled()) open.push_back(ui);
  }
  std::stable_sort(open.begin(), open.end(),
                   [](const UIBase* a, const UIBase* b) { return a->panel->Depth() > b->panel->Depth(); });
  return open;
}

bool UIBase::IsTopPanel() const {
  if (!panel) return false;
  for (engine::UIPanel* other : PanelList()) {
    if (other == panel || !other->GetGameObject().ActiveInHierarchy()) continue;
    if (other->Depth() > panel->Depth() && !other->GetTransform().IsChildOf(GetTransform())) return false;
  }
  return true;
}

engine::Task UIBase::Init() { co_await engine::NextFrame{}; }

void UIBase::RaiseToTop() {
  std::vector<engine::UIPanel*>& list = PanelList();
  int hiDepth = INT_MIN;
  for (engine::UIPanel* p : list) hiDepth = std::max(hiDepth, p->Depth());
  panel->SetDepth(hiDepth == INT_MAX ? INT_MAX : hiDepth + 1);
  std::stable_sort(list.begin(), list.end(),
                   [](const engine::UIPanel* a, const engine::UIPanel* b) { return a->Depth() < b->Depth(); });
  // A hidden panel takes the counter's value without using it up; a shown one numbers itself
  // and its nested panels in tree order.
  int incDepth = 1;
  for (engine::UIPanel* p : list) {
    p->SetDepth(incDepth);
    for (engine::UIPanel* nested : p->GetComponentsInChildren<engine::UIPanel>(false)) {
      nested->SetDepth(incDepth);
      ++incDepth;
    }
  }
}

void UIBase::FadeTo(float alpha, float seconds) {
  // A fade of no length is the end value at once (no frame drawn at the start value).
  if (!(seconds > 0)) {
    panel->SetAlpha(alpha);
    return;
  }
  engine::UIPanel* p = panel;
  engine::Tween::Alpha(
      *p, [p] { return p->Alpha(); }, [p](float a) { p->SetAlpha(a); }, alpha, seconds)
      .SetEase(engine::Ease::Linear)
      .SetClock(engine::TweenClock::Real);
}

engine::Task UIBase::Show(float delay) {
  if (panel) RaiseToTop();
  if (alphaAnimation && panel) {
    panel->SetAlpha(0);
    FadeTo(1, delay);
  } else {
    delay = 0;
  }
  co_await engine::WaitRealtime{delay};
  if (openPause && GameTimeScale() > 0) engine::Time::SetTimeScale(0);
}

engine::Task UIBase::Hide(float delay) {
  if (alphaAnimation && panel) {
    FadeTo(0, delay);
  } else {
    delay = 0;
  }
  co_await engine::WaitRealtime{delay};
  if (openPause && GameTimeScale() > 0) engine::Time::SetTimeScale(GameTimeScale());
}

float UIBase::GameTimeScale() {
  // Without a game system (panel tests) the game counts as running.
  return FrameWork::gGame ? FrameWork::gGame->GetTimeScale() : 1.0f;
}

ENGINE_REGISTER_COMPONENT(UIBase, t) { UIBase::PanelFields(t); }

}  // namespace reef
