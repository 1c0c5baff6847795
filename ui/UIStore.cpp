/*
 * Shows the fish as a carousel in which owned ones can be chosen and others bought. Show builds
 * the entries on the first opening and refreshes them later, then listens to the carousel. A
 * centred entry becomes selectedFishItem, which decides the fish on display, the name, the arrows
 * and the buy button. Purchases go through PlayerSystem and then refresh the figures. OnClose
 * makes lastFishItem, the owned entry last rested on or bought, the current fish.
 */
#include "ui/UIStore.h"

#include <SDL2/SDL.h>

#include <string>

#include "data/gmSoundSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UICenterOnChild.h"
#include "engine/widgets/UIGrid.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "engine/widgets/UIScrollView.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "player/PlayerSystem.h"
#include "ui/FishItem.h"
#include "ui/FishView.h"
#include "ui/UISystem.h"

namespace reef {

namespace {

void Play(const char* sound) {
  if (FrameWork::gSound) FrameWork::gSound->Play(sound);
}

template <typename T>
T* Child(engine::GameObject& root, std::string_view name) {
  return gmUtility::GetComponentInChildren<T>(&root, name, true);
}

void EnableButton(engine::UIButton* button, bool on) {
  if (button) button->SetIsEnabled(on);
}

int FishPrice(int fishId) {
  gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable("fish") : nullptr;
  return table ? table->ItemID2Value<int>(fishId, "_Point") : 0;
}

}  // namespace

// The copied pointers still name the source's objects until RemapReferences replaces them, so a
// new template reference has to be added in both and in the registration below.
UIStore::UIStore(const UIStore& o)
    : UIBase(o), fishItem(o.fishItem), scrollView(o.scrollView), centerOnChild(o.centerOnChild), grid(o.grid) {}

void UIStore::RemapReferences(const engine::ObjectMap& map) {
  UIBase::RemapReferences(map);
  fishItem = map.Map(fishItem);
  scrollView = map.Map(scrollView);
  centerOnChild = map.Map(centerOnChild);
  grid = map.Map(grid);
}

void UIStore::Awake() {
  UIBase::Awake();
  engine::GameObject& go = GetGameObject();
  lbCount = Child<engine::UILabel>(go, "Count");
  lbFishName = Child<engine::UILabel>(go, "FishName");
  btnClose = Child<engine::UIButton>(go, "Close");
  btnBuyRand = Child<engine::UIButton>(go, "BuyRand");
  btnRandSelect = Child<engine::UIButton>(go, "RandomSelect");
  lbRandomPrice = Child<engine::UILabel>(go, "RandomPrice");
  spArrowL = Child<engine::UISprite>(go, "ArrowL");
  spArrowR = Child<engine::UISprite>(go, "ArrowR");
  randomFx = Child<engine::UIPanel>(go, "Random_Fx");
  btnBuy = Child<engine::UIButton>(go, "Buy");
  lbBuyPrice = Child<engine::UILabel>(go, "BuyPrice");
  lbMyPoint = Child<engine::UILabel>(go, "MyPoint");
  // The widgets are looked up on each call, but the handlers are subscribed once; a second
  // subscription would make one click run OnBuyRandom twice.
  if (buttonsBound_) return;
  buttonsBound_ = true;
  auto bind = [this](engine::UIButton* b, auto handler) {
    if (b) b->onClick.Subscribe([this, handler] { (this->*handler)(); });
  };
  bind(btnClose, &UIStore::OnClose);
  bind(btnBuyRand, &UIStore::OnBuyRandom);
  bind(btnRandSelect, &UIStore::OnRandomSelect);
  bind(btnBuy, &UIStore::OnBuy);
  // The arrows step the carousel by one entry.
  if (spArrowL)
    if (auto* b = spArrowL->GetGameObject().GetComponent<engine::UIButton>()) b->onClick.Subscribe([this] { Step(-1); });
  if (spArrowR)
    if (auto* b = spArrowR->GetGameObject().GetComponent<engine::UIButton>()) b->onClick.Subscribe([this] { Step(+1); });
}

// Reads the grid afresh on each call, so the result is empty until Show has filled it, which Show
// uses to recognise the first opening.
std::vector<FishItem*> UIStore::Items() const {
  std::vector<FishItem*> out;
  if (!grid) return out;
  std::vector<engine::Transform*> children;
  grid->GetChildList(children);
  for (engine::Transform* child : children)
    if (auto* item = child->GetGameObject().GetComponent<FishItem>()) out.push_back(item);
  return out;
}

FishItem* UIStore::FindItem(int fishId) const {
  for (FishItem* item : Items())
    if (item->GetID() == fishId) return item;
  return nullptr;
}

void UIStore::RefreshCounters() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  if (lbCount) lbCount->SetText(engine::FormatText("{0}/30", {std::int64_t{player->MyFishCount()}}));
  if (lbRandomPrice) lbRandomPrice->SetText(engine::FormatText("{0}", {std::int64_t{player->GetRandomPrice()}}));
  if (lbMyPoint) lbMyPoint->SetText(engine::FormatText("{0:n0}", {std::int64_t{player->Point()}}));
}

engine::Task UIStore::Show(float delay) {
  PlayerSystem* player = FrameWork::gPlayer;
  FishView::Open();
  RefreshCounters();
  FishItem* remembered = nullptr;
  const int currentId = player ? player->CurrentFishId() : 0;
  std::vector<FishItem*> items = Items();
  if (items.empty() && grid && fishItem) {
    // First opening: one entry per fish, in the table's row order.
    gmTable* table = FrameWork::gTable ? FrameWork::gTable->GetTable("fish") : nullptr;
    if (table) {
      // Iterates over a copy of the id list, so making entries cannot disturb the loop if it
      // touches the table's own list.
      for (std::int32_t id : std::vector<std::int32_t>(table->GetTableIDList())) {
        engine::GameObject* entry = grid->AddChild(*fishItem);
        entry->SetActive(true);
        auto* item = entry->GetComponent<FishItem>();
        if (!item) continue;
        item->SetData(id);
        if (id == currentId) remembered = item;
      }
    }
    grid->Reposition();
  } else {
    for (FishItem* item : items) {
      if (item->GetID() == currentId) {
        item->Bought();
        remembered = item;
      } else if (item->IsBought()) {
        item->Bought();
      }
    }
  }
  co_await UIBase::Show(delay);
  FishView::BringFishIn();
  // Subscribing comes before CenterOn, so the callback that sets selectedFishItem hears this first
  // centring.
  Subscribe(true);
  if (centerOnChild && remembered) centerOnChild->CenterOn(&remembered->GetTransform());
  if (scrollView) scrollView->SetEnabled(true);
  SetControls(true);
}

void UIStore::SetControls(bool enabled) {
  EnableButton(btnClose, enabled);
  // Stays off while a reveal runs, even when the other controls open; CoRandomFx decides on it at
  // the end.
  EnableButton(btnBuyRand, enabled && !randomFxPlaying_);
  EnableButton(btnRandSelect, enabled);
  if (enabled) {
    RefreshBuyButton();
  } else {
    EnableButton(btnBuy, false);
  }
}

void UIStore::Subscribe(bool on) {
  // Comparing with the flag makes a repeated call do nothing: a second Subscribe(true) would
  // otherwise overwrite both tokens and leave the first pair of handlers attached with no way to
  // remove them.
  if (!centerOnChild || on == carouselSubscribed_) return;
  carouselSubscribed_ = on;
  if (on) {
    centerToken_ = centerOnChild->onCenter.Subscribe([this](engine::GameObject* go) { OnCenterCallback(go); });
    finishedToken_ = centerOnChild->onFinished.Subscribe([this] { OnFinishedCallback(); });
  } else {
    centerOnChild->onCenter.Unsubscribe(centerToken_);
    centerOnChild->onFinished.Unsubscribe(finishedToken_);
  }
}

void UIStore::Update() {
  // Closing is held back while the carousel moves; OnFinishedCallback allows it again once an
  // entry has come to rest.
  if (scrollView && scrollView->IsDragging()) EnableButton(btnClose, false);
}

void UIStore::OnCenterCallback(engine::GameObject* centeredObject) {
  EnableButton(btnClose, false);
  PlayerSystem* player = FrameWork::gPlayer;
  // Puts the previous fish away before the new one is shown. If the same entry is centred again,
  // its fish is hidden here and brought back below.
  if (selectedFishItem && player) FishView::ResetAndHide(player->GetFish(selectedFishItem->GetID()));
  FishItem* item = centeredObject ? centeredObject->GetComponent<FishItem>() : nullptr;
  if (!item && centeredObject) item = centeredObject->GetComponentInChildren<FishItem>(true);
  if (!item) return;
  // Compared before the assignment below, so centring the same entry again makes no sound.
  if (item != selectedFishItem) Play("Drag_001");
  selectedFishItem = item;
  if (lbFishName && FrameWork::gTable)
    lbFishName->SetText(FishItem::DisplayName(item->GetID()));
  if (player) {
    if (engine::GameObject* fish = player->GetFish(item->GetID())) {
      fish->SetActive(true);
      if (auto* bubbles = fish->GetComponentInChildren<engine::ParticleSystem>()) bubbles->GetGameObject().SetActive(false);
      FishView::Light(fish, item->IsBought());
    }
  }
  const int id = item->GetID();
  // The arrows vanish by alpha only and their objects stay active; a press on a hidden one is
  // refused by the range check in Step.
  if (spArrowL) spArrowL->SetAlpha(id == 1 ? 0.0f : 1.0f);
  if (spArrowR) spArrowR->SetAlpha(id == 30 ? 0.0f : 1.0f);
  RefreshBuyButton();
}

void UIStore::OnFinishedCallback() {
  // Only owned entries are remembered. Resting on owned fish 3 and then on locked fish 7 leaves
  // lastFishItem at 3, and closing makes 3 the current fish.
  if (selectedFishItem && selectedFishItem->IsBought()) lastFishItem = selectedFishItem;
  EnableButton(btnClose, true);
}

void UIStore::OnClose() {
  Play("Ui_Btn001");
  if (scrollView) scrollView->SetEnabled(false);
  SetControls(false);
  // Unsubscribed before selectedFishItem is cleared, so a late carousel event cannot select an
  // entry again or re-enable the close button.
  Subscribe(false);
  PlayerSystem* player = FrameWork::gPlayer;
  if (player) {
    if (selectedFishItem) FishView::ResetAndHide(player->GetFish(selectedFishItem->GetID()));
    player->SetCurrentFishId(lastFishItem ? lastFishItem->GetID() : player->CurrentFishId());
  }
  selectedFishItem = nullptr;
  if (FrameWork::gUI) FrameWork::gUI->HidePanel("_Store");
  FishView::Close();
  if (player) player->UpdateChallenge();
}

void UIStore::OnBuyRandom() {
  Play("Ui_Btn001");
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player || player->MyFishCount() >= PlayerSystem::kFishCount) return;
  const int price = player->GetRandomPrice();
  if (player->Point() < price) return;
  player->SetPoint(player->Point() - price);
  BuyRandomFish();
  // The payment may have put the selected fish out of reach: with 250 points, a random price of
  // 100 leaves 150, so a locked fish at 200 has its button disabled.
  RefreshBuyButton();
}

void UIStore::BuyRandomFish() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) {
    StartTask(CoRandomFx(), "UIStore.CoRandomFx");
    return;
  }
  const int id = player->BuyRandomFish();
  player->AddMyFish(id);
  // The fish is owned before the effect starts, so its end sees the count with the new fish.
  StartTask(CoRandomFx(), "UIStore.CoRandomFx");
  if (FishItem* item = FindItem(id)) {
    item->Bought();
    if (centerOnChild) centerOnChild->CenterOn(&item->GetTransform());
  }
  RefreshCounters();
  player->CountChallenge(eChallengeType::NewFish);
}

engine::Task UIStore::CoRandomFx() {
  // Raised before the first wait and lowered before the button is set, so SetControls cannot
  // enable random buying in between.
  randomFxPlaying_ = true;
  co_await FishView::Reveal(randomFx, [this] { EnableButton(btnBuyRand, false); });
  randomFxPlaying_ = false;
  // Stays off once kFishCount fish are owned, as OnBuyRandom would refuse anyway.
  EnableButton(btnBuyRand, FrameWork::gPlayer && FrameWork::gPlayer->MyFishCount() < PlayerSystem::kFishCount);
}

void UIStore::OnRandomSelect() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  const int id = player->GetRandomFish(selectedFishItem ? selectedFishItem->GetID() : 0);
  if (id == -1) return;
  CenterOnFish(id);
}

void UIStore::RefreshBuyButton() {
  if (!btnBuy) return;
  PlayerSystem* player = FrameWork::gPlayer;
  const bool locked = selectedFishItem && !selectedFishItem->IsBought();
  btnBuy->GetGameObject().SetActive(locked);
  if (!locked || !player) return;
  const int price = FishPrice(selectedFishItem->GetID());
  if (lbBuyPrice) lbBuyPrice->SetText(engine::FormatText("{0}", {std::int64_t{price}}));
  // Points equal to the price are enough: at a price of 100, 100 points enable the button and 99
  // do not. OnBuy applies the same limit.
  btnBuy->SetIsEnabled(player->Point() >= price);
}

void UIStore::OnBuy() {
  Play("Ui_Btn001");
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player || !selectedFishItem || selectedFishItem->IsBought()) return;
  const int price = FishPrice(selectedFishItem->GetID());
  if (player->Point() < price) return;
  player->SetPoint(player->Point() - price);
  player->AddMyFish(selectedFishItem->GetID());
  // Set here because nothing in this method moves the carousel, so OnFinishedCallback may not
  // record the new fish before a close.
  lastFishItem = selectedFishItem;
  selectedFishItem->Bought();
  FishView::Light(player->GetFish(selectedFishItem->GetID()), true);
  RefreshCounters();
  RefreshBuyButton();
}

void UIStore::CenterOnFish(int fishId) {
  if (FishItem* item = FindItem(fishId))
    if (centerOnChild) centerOnChild->CenterOn(&item->GetTransform());
}

void UIStore::Step(int direction) {
  // btnRandSelect serves as the sign that the controls are open: SetControls switches it without
  // further conditions, whereas the close button is also off while the carousel moves.
  if (!selectedFishItem || !btnRandSelect || !btnRandSelect->IsEnabled()) return;
  const int id = selectedFishItem->GetID() + direction;
  // From fish 1 a step left gives 0 and is refused; there is no wrap-around.
  if (id < 1 || id > PlayerSystem::kFishCount) return;
  CenterOnFish(id);
}

// ---- keyboard: Escape closes like the close button; the arrow keys step the carousel

bool UIStore::OnKey(const SDL_KeyboardEvent& key) {
  switch (key.keysym.sym) {
    case SDLK_ESCAPE:
      // A held Escape closes once; the arrow keys below accept repeats, so holding one keeps
      // stepping.
      if (key.repeat || !btnClose || !btnClose->IsEnabled()) return false;
      btnClose->onClick.Raise();
      return true;
    case SDLK_LEFT:
    case SDLK_a:
      Step(-1);
      return true;
    case SDLK_RIGHT:
    case SDLK_d:
      Step(+1);
      return true;
    default:
      return false;
  }
}

ENGINE_REGISTER_COMPONENT(UIStore, t) {
  UIBase::PanelFields(t);
  t.Reference("fishItem", &UIStore::fishItem);
  t.Reference("scrollView", &UIStore::scrollView);
  t.Reference("centerOnChild", &UIStore::centerOnChild);
  t.Reference("grid", &UIStore::grid);
}

}  // namespace reef
