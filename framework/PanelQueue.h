#pragma once
// PanelQueue: the panels as the game's model sees them: show / hide commands queued by panel
// name, the main menu's view, and the few things the model asks of single panels (the loading
// bar, the level-up reward, the revive offer's close). The UI system (ui/UISystem) implements it
// and publishes itself as FrameWork::gPanels; game/, player/ and online/ include no ui/ header.
#include <string>
#include <string_view>
#include <utility>

#include "framework/UICommand.h"

namespace reef {

class MenuView;

class PanelQueue {
 public:
  // Queues the command for its panel (a name that is not registered is logged and dropped).
  virtual void Command(UICommand command) = 0;
  void ShowPanel(std::string name, float fade = 0.2f) { Command(UICommand(std::move(name), eUICmd::Show, fade, 0)); }
  void HidePanel(std::string name, float fade = 0.2f) { Command(UICommand(std::move(name), eUICmd::Hide, fade, 0)); }

  virtual bool IsRegistered(std::string_view name) const = 0;
  // Registered and its object active.
  virtual bool IsShown(std::string_view name) const = 0;
  // The main menu's view, or nullptr before it is registered.
  virtual MenuView* Menu() const = 0;
  // Raises the start-up loading bar by `percent`.
  virtual void AddLoadingProgress(int percent) = 0;
  // The level-up panel's reward: a random fish not owned yet, revealed, and its points.
  virtual void GrantLevelUpFish() = 0;
  // Closes the revive offer; `revive`: the video was watched to its end.
  virtual void CloseRevive(bool revive) = 0;

 protected:
  ~PanelQueue() = default;
};

}  // namespace reef
