/*
 * Drives the reward panel in two stages. Show writes the point reward and brings the fish view up
 * before the panel fades in; GetRandomFish then gives the player the fish and starts CoRandomFx
 * beside it. That task waits for the reveal, enables the buttons again and pays the points, so the
 * panel cannot be closed by button or Escape in between. OnClose undoes the fish view's changes
 * and hides the panel.
 */
#include "ui/UILevelUp.h"

#include <SDL2/SDL.h>

#include "data/gmSoundSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "player/PlayerSystem.h"
#include "ui/FishItem.h"
#include "ui/FishView.h"
#include "ui/UISystem.h"

namespace reef {

void UILevelUp::Awake() {
  UIBase::Awake();
  engine::GameObject* go = &GetGameObject();
  lbFishName = gmUtility::GetComponentInChildren<engine::UILabel>(go, "FishName", true);
  lbRewardPoint = gmUtility::GetComponentInChildren<engine::UILabel>(go, "RewardPoint", true);
  btnClose = gmUtility::GetComponentInChildren<engine::UIButton>(go, "Close", true);
  btnOK = gmUtility::GetComponentInChildren<engine::UIButton>(go, "OK_Btn", true);
  randomFx = gmUtility::GetComponentInChildren<engine::UIPanel>(go, "Random_Fx", true);
  // onClick keeps its subscribers, so a second run of Awake must not add OnClose again, or one
  // click would close twice.
  if (!buttonsBound_) {
    buttonsBound_ = true;
    if (btnClose) btnClose->onClick.Subscribe([this] { OnClose(); });
    if (btnOK) btnOK->onClick.Subscribe([this] { OnClose(); });
  }
}

engine::Task UILevelUp::Show(float delay) {
  PlayerSystem* player = FrameWork::gPlayer;
  if (lbFishName) lbFishName->SetText("");
  const int level = player ? player->Level() : 0;
  // At level 4 this reads "X 200" (4 * 50). CoRandomFx works the sum out again from the level at
  // that time, so both places must use the same formula.
  if (lbRewardPoint) lbRewardPoint->SetText(engine::FormatText("X {0}", {std::int64_t{level} * kPointsPerLevel}));
  FishView::Open();
  FishView::BringFishIn();
  co_await UIBase::Show(delay);
}

void UILevelUp::SetButtons(bool enabled) {
  if (btnClose) btnClose->SetIsEnabled(enabled);
  if (btnOK) btnOK->SetIsEnabled(enabled);
}

void UILevelUp::GetRandomFish() {
  // Disabled before the task starts, because the task is what enables them again. Without a player
  // the reveal still runs and still gives the buttons back.
  SetButtons(false);
  StartTask(CoRandomFx(), "UILevelUp.CoRandomFx");
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  int id = player->BuyRandomFish();
  player->AddMyFish(id);
  // A fish last seen locked in the store is still darkened: show the prize in its colours.
  FishView::Light(player->GetPlayer(), true);
  if (lbFishName && FrameWork::gTable)
    lbFishName->SetText(FishItem::DisplayName(id));
  player->CountChallenge(eChallengeType::NewFish);
}

engine::Task UILevelUp::CoRandomFx() {
  co_await FishView::Reveal(randomFx);
  SetButtons(true);
  if (PlayerSystem* player = FrameWork::gPlayer) player->SetPoint(player->Point() + player->Level() * kPointsPerLevel);
}

void UILevelUp::OnClose() {
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
  PlayerSystem* player = FrameWork::gPlayer;
  if (player)
    if (engine::GameObject* fish = player->GetPlayer()) fish->GetTransform().SetLocalRotation({});
  if (FrameWork::gUI) FrameWork::gUI->HidePanel("_LevelUp");
  FishView::Close();
  if (player) player->UpdateChallenge();
}

// ---- keyboard: Escape closes the panel once its buttons are enabled

bool UILevelUp::OnKey(const SDL_KeyboardEvent& key) {
  // Returning false while the buttons are disabled leaves the key to the panels below.
  if (key.repeat || key.keysym.sym != SDLK_ESCAPE || !btnClose || !btnClose->IsEnabled()) return false;
  btnClose->onClick.Raise();
  return true;
}

ENGINE_REGISTER_COMPONENT(UILevelUp, t) { UIBase::PanelFields(t); }

}  // namespace reef
