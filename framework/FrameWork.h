#pragma once
// FrameWork: the game's framework. Gets or adds the eight systems in their fixed order on its own
// object, publishes them through the static handles, and enters the Loading state when all are
// restored. The first scene carries the one object with this component.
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
  engine::Task SystemRestore(std::function<void()> nextAction) override;
  void SystemReady() override;
  void OnDestroy() override;

  static inline gmTableSystem* gTable = nullptr;
  static inline gmResourceSystem* gResource = nullptr;
  static inline gmSoundSystem* gSound = nullptr;
  static inline gmStringSystem* gString = nullptr;
  static inline UISystem* gUI = nullptr;
  static inline GameSystem* gGame = nullptr;
  static inline PlayerSystem* gPlayer = nullptr;
  static inline EffectSystem* gEffect = nullptr;

 private:
  static void ClearHandles();
};

}  // namespace reef
