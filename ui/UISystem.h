#pragma once
// UISystem: the framework's UI system (FrameWork::gUI). It creates the panels from their
// templates under "UI Root", keeps them by name, and carries out the show / hide commands queued
// with Command: late in every frame it takes at most one due command from each panel's queue and
// runs it as a task on its own runner. Other systems reach a panel's own component with
// GetComponent<T>(name).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/RingQueue.h"
#include "framework/PanelQueue.h"
#include "framework/gmISystem.h"
#include "framework/gmUtility.h"
#include "framework/UICommand.h"

namespace reef {

class UIBase;

class UISystem : public gmISystem, public PanelQueue {
  ENGINE_COMPONENT(UISystem)
 public:
  std::string_view SystemKind() const override { return "UISystem"; }
  // The panels registered at start-up, in this order.
  static constexpr const char* kPanelNames[] = {"_Load",   "_Menu",    "_Setting", "_Store",
                                                "_Revive", "_Ranking", "_LevelUp", "_Loading"};

  void Init() override;
  // Registers the eight panels one after another, then marks the system available.
  engine::Task SysRestore() override;

  // Loads "UI/<name>", creates it under the UI root (active when bActive) and registers it.
  // A template that does not load leaves the name unregistered.
  engine::Task Add(std::string name, bool bActive);

  // Queues the command for its panel; it is carried out by a later queue pass. A name that is
  // not registered is logged as an error and nothing is queued.
  void Command(UICommand command) override;
  void CommandComplete(const UICommand& command);

  // The tasks that carry out one command.
  engine::Task Show(UICommand command);
  engine::Task Hide(UICommand command);

  // The registered panel's object, or nothing.
  engine::GameObject* Find(std::string_view uiName) const;
  // The T on the registered panel's object, or nothing.
  template <typename T>
  T* GetComponent(std::string_view uiName) const {
    return gmUtility::GetComponent<T>(Find(uiName));
  }
  // The registered panel, or nothing.
  UIBase* GetPanel(std::string_view uiName) const;

  // The model's view of the panels (PanelQueue).
  bool IsRegistered(std::string_view name) const override { return Find(name) != nullptr; }
  bool IsShown(std::string_view name) const override;
  MenuView* Menu() const override;
  void AddLoadingProgress(int percent) override;
  void GrantLevelUpFish() override;
  void CloseRevive(bool revive) override;
  void OnDestroy() override;

  // Hides every shown panel at once (queues are left alone, no callback is called).
  engine::Task HideAll();

  // The queue pass.
  void LateUpdate() override;

  // Registered panels in order of registration, and the popups among them.
  const std::vector<std::pair<std::string, UIBase*>>& Panels() const { return dicUIObj; }
  const std::vector<UIBase*>& Popups() const { return lstUIPopup; }
  // Commands waiting for the named panel (0 for a name without a queue).
  size_t QueuedCount(std::string_view uiName) const;

 private:
  using Queue = engine::RingQueue<UICommand>;
  Queue* FindQueue(std::string_view uiName);
  const Queue* FindQueue(std::string_view uiName) const;

  // Both in order of registration; the queue pass relies on it.
  std::vector<std::pair<std::string, Queue>> dicUICmd;
  std::vector<std::pair<std::string, UIBase*>> dicUIObj;
  engine::GameObject* UI_Root = nullptr;
  std::vector<UIBase*> lstUIPopup;
};

}  // namespace reef
