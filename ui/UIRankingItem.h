#pragma once
// UIRankingItem: one row of the ranking panel: the entry's name and best time, and a highlight
// for the player's own row.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

namespace reef {

struct RankInfo;

class UIRankingItem : public engine::Behaviour {
  ENGINE_COMPONENT(UIRankingItem)
 public:
  UIRankingItem() = default;
  UIRankingItem(const UIRankingItem& o) : engine::Behaviour(o) {}

  void Awake() override;
  // Fills the row from one entry; an entry of rank 0 (or none) leaves the row as it is.
  void SetData(const RankInfo* rankInfo);
  // Empties the row (and takes its highlight off).
  void SetInit();
  // Marks the row as the player's own.
  void SetHighlight(bool on);
  bool Highlighted() const { return highlighted_; }

  engine::UILabel* lbName = nullptr;
  engine::UILabel* lbTime = nullptr;

 private:
  void Find();
  engine::UISprite* back_ = nullptr;
  engine::UILabel* place_ = nullptr;  // the row's place number, coloured by the template
  engine::Color placeColour_{};
  bool highlighted_ = false;
};

}  // namespace reef
