#pragma once
// FishItem: one entry of the store's fish carousel. It knows its fish id, shows the fish's icon
// from the "fish" table, lit when the fish is owned and dark with a lock badge while it is not.
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class UISprite;
}

namespace reef {

class FishItem : public engine::Behaviour {
  ENGINE_COMPONENT(FishItem)
 public:
  FishItem() = default;
  FishItem(const FishItem& o) : engine::Behaviour(o) {}

  static constexpr engine::Color kOwnedColor{1, 1, 1, 1};
  static constexpr engine::Color kLockedColor{0.3f, 0.3f, 0.3f, 1};

  void Awake() override;
  // Takes the fish id, sets the icon to the fish's "_Icon" and colours it owned or locked.
  void SetData(int fishId);
  int GetID() const { return id; }
  bool IsBought() const;
  // Colours the icon as owned and takes the lock badge away.
  void Bought();
  bool LockShown() const;
  engine::UISprite* Icon() const { return spIcon; }
  // The fish's display name in the player's language (the table's "_Name" when untranslated).
  static std::string DisplayName(int fishId);

 private:
  void FindIcon();
  void ShowLock(bool locked);
  int id = 0;
  engine::GameObject* lock_ = nullptr;  // the "Lock" badge
  engine::UISprite* spIcon = nullptr;
};

}  // namespace reef
