/*
 * Turns drags on this object into rotation of a fish that is looked up again at each drag event,
 * so a change of selection takes effect without resubscribing. Awake stores the token together
 * with the listener's object, and OnDestroy needs both to unsubscribe.
 */
#include "ui/FishDrag.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/widgets/UIEventListener.h"
#include "framework/FrameWork.h"
#include "player/PlayerSystem.h"
#include "ui/FishItem.h"
#include "ui/UIStore.h"
#include "ui/UISystem.h"

namespace reef {

void FishDrag::OnDestroy() {
  if (!listenerObject_) return;
  if (auto* listener = listenerObject_->GetComponent<engine::UIEventListener>()) listener->onDrag.Unsubscribe(token_);
  listenerObject_ = nullptr;
}

void FishDrag::Awake() {
  // Added to any drag handlers the listener has already.
  engine::UIEventListener* listener = engine::UIEventListener::Get(GetGameObject());
  token_ = listener->onDrag.Subscribe([this](engine::GameObject* go, engine::Vector2 delta) { OnDragA(go, delta); });
  listenerObject_ = &GetGameObject();
}

void FishDrag::OnDragA(engine::GameObject* /*go*/, engine::Vector2 delta) {
  engine::GameObject* target = Target();
  if (!target) return;
  // A delta.x of 20 in a 0.016 s frame turns the fish 20 * 0.016 * 100 = 32 degrees.
  target->GetTransform().Rotate({0, delta.x * engine::Time::DeltaTime() * kTurnSpeed, 0},
                                engine::Transform::Space::World);
}

engine::GameObject* FishDrag::Target() const {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return nullptr;
  if (!uiStore && FrameWork::gUI) uiStore = FrameWork::gUI->GetComponent<UIStore>("_Store");
  // The store's centred fish; else the selected fish (the level-up panel's view).
  if (uiStore)
    if (FishItem* item = uiStore->GetSelectedFishItem()) return player->GetFish(item->GetID());
  // Reached when there is no store or it has no selected item. A selected item whose GetFish gives
  // null means no turn, not this fallback.
  return player->GetPlayer();
}

ENGINE_REGISTER_COMPONENT(FishDrag, t) {}

}  // namespace reef
