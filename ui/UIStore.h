#pragma once
// UIStore: the "_Store" panel. A carousel of the 30 fish (made at the first opening and reused)
// over the fish view of the store camera: the centred fish is shown lit when owned and dark when
// locked, and can be turned by dragging. Leaving the store plays with the last owned fish the
// carousel rested on; a random unowned fish can be bought for points, and a locked fish at its
// own price.
#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class GameObject;
class UIButton;
class UICenterOnChild;
class UIGrid;
class UILabel;
class UIPanel;
class UIScrollView;
class UISprite;
}  // namespace engine

namespace reef {

class FishItem;

class UIStore : public UIBase {
  ENGINE_COMPONENT(UIStore)
 public:
  UIStore() = default;
  UIStore(const UIStore& o);
  void RemapReferences(const engine::ObjectMap& map) override;

  engine::Task Show(float delay) override;
  void OnCenterCallback(engine::GameObject* centeredObject);
  void OnFinishedCallback();
  void OnClose();
  void OnBuyRandom();
  void OnRandomSelect();
  // The direct purchase of the centred locked fish at its own price.
  void OnBuy();
  void BuyRandomFish();
  engine::Task CoRandomFx();
  FishItem* GetSelectedFishItem() const { return selectedFishItem; }
  FishItem* LastFishItem() const { return lastFishItem; }
  // Centres the carousel on the entry of `fishId` (no-op when there is none).
  void CenterOnFish(int fishId);
  // Moves the carousel one entry left (-1) or right (+1) of the centred one.
  void Step(int direction);

  void Update() override;

  // Template references.
  engine::GameObject* fishItem = nullptr;
  engine::UIScrollView* scrollView = nullptr;
  engine::UICenterOnChild* centerOnChild = nullptr;
  engine::UIGrid* grid = nullptr;

  // Found by child name.
  engine::UILabel* lbCount = nullptr;
  engine::UILabel* lbFishName = nullptr;
  engine::UIButton* btnClose = nullptr;
  engine::UIButton* btnBuyRand = nullptr;
  engine::UIButton* btnRandSelect = nullptr;
  engine::UILabel* lbRandomPrice = nullptr;
  engine::UISprite* spArrowL = nullptr;
  engine::UISprite* spArrowR = nullptr;
  engine::UIPanel* randomFx = nullptr;
  engine::UIButton* btnBuy = nullptr;
  engine::UILabel* lbBuyPrice = nullptr;
  engine::UILabel* lbMyPoint = nullptr;

 protected:
  void Awake() override;

 private:
  FishItem* FindItem(int fishId) const;
  std::vector<FishItem*> Items() const;
  void SetControls(bool enabled);
  void Subscribe(bool on);
  void RefreshCounters();
  void RefreshBuyButton();
  bool OnKey(const SDL_KeyboardEvent& key) override;

  FishItem* selectedFishItem = nullptr;
  FishItem* lastFishItem = nullptr;
  bool randomFxPlaying_ = false;
  bool buttonsBound_ = false;
  bool carouselSubscribed_ = false;
  engine::EventToken centerToken_ = 0, finishedToken_ = 0;
};

}  // namespace reef
