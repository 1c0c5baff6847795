#pragma once
// FrameWork: the game's framework. Gets or adds the eight systems in their fixed order on its own
// object (by their registered names; each publishes itself through its static handle when it is
// initialised), and enters the Loading state when all are restored. The first scene carries the one object with this component. The handles read the
// current engine's values (EngineHandle), so each engine's game has its own systems.
#include "framework/EngineHandle.h"
#include "framework/PanelQueue.h"
#include "framework/gmFrameWork.h"

namespace reef {

class gmTableSystem;
class gmResourceSystem;
class gmSoundSystem;
class gmStringSystem;
class UISystem;
class GameSystem;
class PlayerSystem;
class EffectSystem;

class FrameWork : public gmFrameWork {
  ENGINE_COMPONENT(FrameWork)
 public:
  void SystemInit() override;
  void SystemReady() override;
  void OnDestroy() override;

  static inline EngineHandle<gmTableSystem> gTable;
  static inline EngineHandle<gmResourceSystem> gResource;
  static inline EngineHandle<gmSoundSystem> gSound;
  static inline EngineHandle<gmStringSystem> gString;
  static inline EngineHandle<UISystem> gUI;
  static inline EngineHandle<GameSystem> gGame;
  static inline EngineHandle<PlayerSystem> gPlayer;
  static inline EngineHandle<EffectSystem> gEffect;
  // The UI system as the model sees it (set by the UI system itself).
  static inline EngineHandle<PanelQueue> gPanels;
  // The main menu's view, or nullptr.
  static MenuView* Menu() { return gPanels ? gPanels->Menu() : nullptr; }

 private:
  static void ClearHandles();
};

}  // namespace reef
