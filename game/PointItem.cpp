#include "game/PointItem.h"

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"
#include "game/RunEffects.h"

namespace reef {

int PointItem::ValueForScale(float scaleY) {
  if (scaleY >= 3.0f) return 3;
  if (scaleY >= 2.0f) return 2;
  return 1;
}

void PointItem::OnTriggerEnter(engine::Collider& other) {
  if (!other.GetGameObject().CompareTag("Player")) return;
  GetGameObject().SetActive(false);
  if (FrameWork::gSound) FrameWork::gSound->Play("Point_001", 0, 0);
  SpawnEffect("Prefabs/Point_DieFX", GetTransform().Position());
  GameSystem* game = FrameWork::gGame;
  if (!game) return;
  game->Point += ValueForScale(other.GetGameObject().GetTransform().LocalScale().y);
  game->Exp += 1.0f;
}

ENGINE_REGISTER_COMPONENT(PointItem, t) {}

}  // namespace reef
