/*
 * Shows a fish's icon and lock badge according to ownership. SetData stores the id, then takes the
 * icon name from the table and the ownership from the player system; Bought later switches to the
 * owned look without asking again. FindIcon caches the child pointers both rely on.
 */
#include "ui/FishItem.h"

#include <string>

#include "data/gmStringSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "player/PlayerSystem.h"

namespace reef {

void FishItem::Awake() { FindIcon(); }

// Each lookup runs only while its pointer is null, so SetData can repeat the call, even before
// Awake.
void FishItem::FindIcon() {
  if (!spIcon) spIcon = gmUtility::GetComponentInChildren<engine::UISprite>(&GetGameObject());
  if (!lock_)
    if (auto* t = gmUtility::GetComponentInChildren<engine::Transform>(&GetGameObject(), "Lock", true)) lock_ = &t->GetGameObject();
}

bool FishItem::LockShown() const { return lock_ && lock_->ActiveSelf(); }

void FishItem::ShowLock(bool locked) {
  if (lock_) lock_->SetActive(locked);
}

void FishItem::SetData(int fishId) {
  id = fishId;
  FindIcon();
  if (!spIcon) return;
  if (FrameWork::gTable)
    if (gmTable* table = FrameWork::gTable->GetTable("fish"))
      spIcon->SetSpriteName(table->ItemID2Value<std::string>(id, "_Icon"));
  spIcon->MarkAsChanged();
  spIcon->SetColor(IsBought() ? kOwnedColor : kLockedColor);
  ShowLock(!IsBought());
}

bool FishItem::IsBought() const { return FrameWork::gPlayer && FrameWork::gPlayer->IsMyFish(id); }

void FishItem::Bought() {
  if (spIcon) spIcon->SetColor(kOwnedColor);
  ShowLock(false);
}

std::string FishItem::DisplayName(int fishId) {
  gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable("fish") : nullptr;
  std::string name = table ? table->ItemID2Value<std::string>(fishId, "_Name") : std::string();
  // The name is moved only in the branch that calls TextOr; otherwise it is returned intact.
  return FrameWork::gString ? FrameWork::gString->TextOr(gmStringSystem::kFishNameMid + fishId, std::move(name)) : name;
}

ENGINE_REGISTER_COMPONENT(FishItem, t) {}

}  // namespace reef
