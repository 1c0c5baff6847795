#include "game/CrashMoment.h"

#include "data/gmSoundSystem.h"
#include "engine/core/GameObject.h"
#include "engine/services/Vibration.h"
#include "framework/FrameWork.h"
#include "framework/MenuView.h"
#include "game/CameraController.h"
#include "game/GameSystem.h"
#include "game/RunEffects.h"

namespace reef {

engine::Task CrashMoment::Play(engine::GameObject* fish) {
  engine::Vibration::Vibrate();
  if (FrameWork::gSound) FrameWork::gSound->Play("Die_001", 0, 0);
  if (MenuView* menu = FrameWork::Menu()) {
    menu->HideTest();  // a near-miss word must not stand over the crash
    menu->CrashFlash();
  }
  co_await engine::WaitSeconds{kHitStop};
  // Only the crash it began with: a game that has moved on (a new run) keeps its fish.
  GameSystem* game = FrameWork::gGame;
  if (!fish || !game || game->GetGameState() != eGameState::GameOver) co_return;
  const engine::Vector3 at = fish->GetTransform().Position();
  fish->SetActive(false);
  SpawnEffect("Prefabs/Fish_DieFX", at);
  if (CameraController* cam = CameraController::I()) cam->ShakeCamera();
}

}  // namespace reef
