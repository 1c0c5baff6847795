/*
 * Handles the player's touch on a pickup: it hides the object, plays sound and effect, grows the
 * fish, then credits points, experience and the challenge.
 */
#include "game/PointItem.h"

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/FrameWork.h"
#include "framework/MenuView.h"
#include "game/GameSystem.h"
#include "game/RunEffects.h"
#include "player/PlayerSystem.h"

namespace reef {

// The largest threshold is tested first: 3.0 gives 3, 2.9 gives 2, and anything below 2 gives 1.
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
  PlayerSystem* player = FrameWork::gPlayer;
  // Without a player system or a current fish, the scale is read from the object that touched the
  // pickup.
  engine::GameObject* fish = player ? player->GetPlayer() : nullptr;
  if (player) player->SizeUp();
  // The value follows the size the fish has now.
  const float scaleY = (fish ? fish : &other.GetGameObject())->GetTransform().LocalScale().y;
  const int value = ValueForScale(scaleY);
  if (GameSystem* game = FrameWork::gGame) {
    game->Point += value;
    game->Exp += 1.0f;
  }
  if (MenuView* menu = FrameWork::Menu()) menu->RunPointGained(value, GetTransform().Position());
  if (player) player->CountChallenge(eChallengeType::CollectPoint);
}

ENGINE_REGISTER_COMPONENT(PointItem, t) {}

}  // namespace reef
