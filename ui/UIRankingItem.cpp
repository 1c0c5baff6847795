/*
 * Displays one ranking entry and passes a press of its Watch button on as an event carrying the
 * entry's user id. The panel first empties the row with SetInit, then fills it with SetData and
 * may highlight it. Widgets are looked up on first need, so these calls work before Awake too.
 */
#include "ui/UIRankingItem.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "framework/gmUtility.h"
#include "online/RankRes.h"

namespace reef {

namespace {
constexpr engine::Color kRowColour{1, 1, 1, 0.06f};
constexpr engine::Color kOwnRowColour{1.0f, 0.84f, 0.31f, 0.85f};
constexpr engine::Color kNameColour{1, 1, 1, 1};
constexpr engine::Color kOwnNameColour{0.1f, 0.17f, 0.2f, 1};
}  // namespace

void UIRankingItem::Awake() { Find(); }

// lbName doubles as the mark that the lookup is done, so repeated calls cost nothing.
void UIRankingItem::Find() {
  if (lbName) return;
  engine::GameObject* go = &GetGameObject();
  lbName = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Id", true);
  lbTime = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Score", true);
  back_ = gmUtility::GetComponentInChildren<engine::UISprite>(go, "Back", true);
  place_ = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Place", true);
  // Kept before a highlight can recolour the label, so SetHighlight(false) can restore it.
  if (place_) placeColour_ = place_->GetColor();
  btnWatch = gmUtility::GetComponentInChildren<engine::UIButton>(go, "Watch", true);
  if (btnWatch && !watchBound_) {
    watchBound_ = true;
    btnWatch->onClick.Subscribe([this] {
      // The id is read at press time, so one subscription serves whatever entry the row holds
      // later.
      if (!watchUserId_.empty()) WatchPressed.Raise(watchUserId_);
    });
  }
}

void UIRankingItem::SetWatchable(std::string userId) {
  watchUserId_ = std::move(userId);
  if (btnWatch) btnWatch->GetGameObject().SetActive(!watchUserId_.empty());
}

void UIRankingItem::SetData(const RankInfo* rankInfo) {
  Find();
  // Returning here keeps the previous contents, which is why the panel calls SetInit first.
  if (!rankInfo || rankInfo->rank == 0) return;
  if (lbName) lbName->SetText(rankInfo->nickName);
  if (lbTime) lbTime->SetText(engine::FormatText("{0}", {std::int64_t{rankInfo->clearTime}}));
  // An entry without a replay passes an empty id, which hides the button.
  SetWatchable(rankInfo->replay ? rankInfo->userId : std::string());
}

void UIRankingItem::SetInit() {
  Find();
  if (lbName) lbName->SetText("");
  if (lbTime) lbTime->SetText("");
  SetHighlight(false);
  SetWatchable({});
}

void UIRankingItem::SetHighlight(bool on) {
  highlighted_ = on;
  if (back_) back_->SetColor(on ? kOwnRowColour : kRowColour);
  for (engine::UILabel* label : {lbName, lbTime})
    if (label) label->SetColor(on ? kOwnNameColour : kNameColour);
  // The gold of the first places would vanish on the gold of the own row.
  if (place_) place_->SetColor(on ? kOwnNameColour : placeColour_);
}

ENGINE_REGISTER_COMPONENT(UIRankingItem, t) {}

}  // namespace reef
