/*
 * Builds the UI panels from templates, keeps each one under its name next to a command queue, and
 * turns queued show and hide requests into tasks. SysRestore awaits Add for the panels in turn,
 * and a panel can take commands only once its Add has registered it. From then on a request goes
 * through Command into the panel's queue, LateUpdate takes it out when its delay has run down, and
 * Show or Hide switches the panel's object and finishes through CommandComplete. The helpers that
 * act on one named panel do nothing to a panel that is not registered.
 */
#include "ui/UISystem.h"

#include <memory>

#include "data/gmResourceSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/widgets/UIAtlas.h"
#include "framework/FrameWork.h"
#include "player/FishIcons.h"
#include "ui/UIBase.h"
#include "ui/UILevelUp.h"
#include "ui/UILoad.h"
#include "ui/UIMenu.h"
#include "ui/UIRevive.h"

namespace reef {

void UISystem::Init() {
  systemName = "UISystem";
  for (auto& [name, queue] : dicUICmd) queue.clear();
  dicUICmd.clear();
  isInit = true;
  FrameWork::gUI = this;  // the framework's handles to this system
  FrameWork::gPanels = this;
  PaintFishPictures(engine::UIAtlas::Default());
}

void UISystem::OnDestroy() {
  // The handle is cleared only while it still points here, so a system that has since taken it
  // over keeps it.
  if (FrameWork::gPanels.Get(GetEngine()) == this) FrameWork::gPanels.Set(GetEngine(), nullptr);
}

bool UISystem::IsShown(std::string_view name) const {
  engine::GameObject* go = Find(name);
  return go && go->ActiveInHierarchy();
}

MenuView* UISystem::Menu() const { return GetComponent<UIMenu>("_Menu"); }

void UISystem::AddLoadingProgress(int percent) {
  if (UILoad* load = GetComponent<UILoad>("_Load")) load->SetProgressValue(load->ProgressValue() + percent);
}

void UISystem::GrantLevelUpFish() {
  if (UILevelUp* panel = GetComponent<UILevelUp>("_LevelUp")) panel->GetRandomFish();
}

void UISystem::CloseRevive(bool revive) {
  // The choice is stored before the hide is requested, so it is already in place when the hide is
  // carried out.
  if (UIRevive* panel = GetComponent<UIRevive>("_Revive")) panel->isRevive = revive;
  HidePanel("_Revive");
}

engine::Task UISystem::SysRestore() {
  for (const char* name : kPanelNames) co_await Add(name, false);
  // Set even when some Add gave up early, so available does not mean that every panel exists.
  isAvailable = true;
}

engine::Task UISystem::Add(std::string name, bool bActive) {
  gmResourceSystem* resources = FrameWork::gResource;
  if (!resources || !resources->Load()) {
    engine::Log::Error("UISystem::Add({}): no resource system to load the panel from", name);
    co_return;
  }
  // Read at once and then a frame's wait: a panel template is a small file, and the start-up
  // then takes the same frames on every machine (a headless run shows the same frames).
  std::shared_ptr<engine::Template> tpl = resources->Load()->LoadAsset<engine::Template>("UI/" + name);
  co_await engine::NextFrame{};
  if (!tpl) {  // no template: the panel stays unregistered
    engine::Log::Warning("UISystem::Add({}): the panel template 'UI/{}' is missing or does not load", name, name);
    co_return;
  }

  // Looked up once and kept, so later panels reuse the same root. Without a root the panel is
  // still created, with no parent.
  if (!UI_Root) UI_Root = engine::GameObject::Find("UI Root");
  if (!UI_Root) engine::Log::Warning("UISystem::Add({}): no 'UI Root' in the scene", name);
  engine::GameObject* go = nullptr;
  try {
    go = engine::Instantiate(*tpl, UI_Root ? &UI_Root->GetTransform() : nullptr);
  } catch (const std::exception& e) {
    engine::Log::Error("UISystem::Add({}): the template does not build: {}", name, e.what());
    co_return;
  }
  // Comes before Init, so a panel added with bActive false is already inactive when its Init runs.
  go->SetActive(bActive);

  UIBase* ui = go->GetComponent<UIBase>();
  if (!ui) {
    // Nothing could show or hide it; it is not registered.
    engine::Log::Error("UISystem::Add({}): the panel's root object has no panel component", name);
    engine::Destroy(go);
    co_return;
  }
  co_await ui->Init();

  // Registration waits for Init to finish: until here Command drops requests for this name. The
  // two lists grow together with no suspension in between, so a name with a queue also has its
  // panel.
  dicUICmd.emplace_back(name, Queue{});
  dicUIObj.emplace_back(name, ui);
  if (ui->IsPopup()) lstUIPopup.push_back(ui);
}

UISystem::Queue* UISystem::FindQueue(std::string_view uiName) {
  for (auto& [name, queue] : dicUICmd)
    if (name == uiName) return &queue;
  return nullptr;
}

const UISystem::Queue* UISystem::FindQueue(std::string_view uiName) const {
  for (const auto& [name, queue] : dicUICmd)
    if (name == uiName) return &queue;
  return nullptr;
}

size_t UISystem::QueuedCount(std::string_view uiName) const {
  const Queue* queue = FindQueue(uiName);
  return queue ? queue->size() : 0;
}

void UISystem::Command(UICommand command) {
  Queue* queue = FindQueue(command.name);
  if (!queue) {
    engine::Log::Error("UISystem::Command: no panel '{}' is registered; the command is dropped", command.name);
    return;
  }
  queue->push_back(std::move(command));
}

void UISystem::CommandComplete(const UICommand& command) {
  if (command.callback) command.callback(command);
}

UIBase* UISystem::GetPanel(std::string_view uiName) const {
  for (const auto& [name, ui] : dicUIObj)
    if (name == uiName) return ui;
  return nullptr;
}

engine::GameObject* UISystem::Find(std::string_view uiName) const {
  UIBase* ui = GetPanel(uiName);
  return ui ? &ui->GetGameObject() : nullptr;
}

void UISystem::LateUpdate() {
  const float elapsed = engine::Time::RealDelta();
  // A command may queue another one (from its first step or its callback): the queues are
  // looked up by index so that a growing list is never iterated.
  for (size_t i = 0; i < dicUICmd.size(); ++i) {
    Queue& queue = dicUICmd[i].second;
    if (queue.empty()) continue;
    UICommand& head = queue.front();
    // Only the head counts down, so delays in one queue add up: with 0.5 and then 0.2 queued
    // together, the second starts about 0.7 seconds later. A delay of 0 is due on the first pass.
    head.delay -= elapsed;
    if (head.delay > 0) continue;
    // Taken out of the queue before the task starts, because the task may queue another command
    // for the same panel and head must not be used after that.
    UICommand command = std::move(head);
    queue.pop_front();
    switch (command.cmd) {
      case eUICmd::Show: StartTask(Show(std::move(command)), "UISystem.Show"); break;
      case eUICmd::Hide: StartTask(Hide(std::move(command)), "UISystem.Hide"); break;
      // A None command is used up without a task or a callback, but its delay still holds back
      // those behind it.
      case eUICmd::None: break;
    }
  }
}

// The panel's Show / Hide run inside these tasks, on the UI system's runner: deactivating the
// panel's object does not cut them short.
engine::Task UISystem::Show(UICommand command) {
  UIBase* ui = GetPanel(command.name);
  if (!ui) co_return;
  // A panel that is already shown does not play its Show again, yet the callback still runs so
  // that the caller can go on.
  if (ui->IsActiveAndEnabled()) {
    CommandComplete(command);
    co_return;
  }
  ui->GetGameObject().SetActive(true);
  co_await ui->Show(command.cmdValue);
  CommandComplete(command);
}

engine::Task UISystem::Hide(UICommand command) {
  UIBase* ui = GetPanel(command.name);
  if (!ui) co_return;
  if (!ui->IsActiveAndEnabled()) {
    CommandComplete(command);
    co_return;
  }
  co_await ui->Hide(command.cmdValue);
  // The object stays active until the panel's own Hide has finished, and the callback comes last,
  // when the panel is already inactive.
  ui->GetGameObject().SetActive(false);
  CommandComplete(command);
}

engine::Task UISystem::HideAll() {
  // Goes by index because each Hide is awaited, and a panel registered meanwhile could move the
  // list's storage.
  for (size_t i = 0; i < dicUIObj.size(); ++i) {
    UIBase* ui = dicUIObj[i].second;
    if (!ui->IsActiveAndEnabled()) continue;
    co_await ui->Hide(0.001f);
    ui->GetGameObject().SetActive(false);
  }
}

ENGINE_REGISTER_COMPONENT(UISystem, t) {}

}  // namespace reef
