#pragma once
// UIRankingItem: one row of the ranking panel: the entry's name and best time, a highlight for
// the player's own row, and a "Watch" button on a row whose run the server serves (the ranking
// panel plays it).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {
class UIButton;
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
  // The player of the row whose run can be watched ("" when none: the button is hidden).
  const std::string& WatchableUserId() const { return watchUserId_; }
  // Raised with the row's player when its Watch button is pressed.
  engine::Event<const std::string&> WatchPressed;

  engine::UILabel* lbName = nullptr;
  engine::UILabel* lbTime = nullptr;
  engine::UIButton* btnWatch = nullptr;  // child "Watch"

 private:
  void Find();
  void SetWatchable(std::string userId);
  engine::UISprite* back_ = nullptr;
  std::string watchUserId_;
  bool watchBound_ = false;
  engine::UILabel* place_ = nullptr;  // the row's place number, coloured by the template
  engine::Color placeColour_{};
  bool highlighted_ = false;
};

}  // namespace reef
