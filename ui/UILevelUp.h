#pragma once
// UILevelUp: the "_LevelUp" panel. The level-up task shows it, asks it for the reward fish and
// waits until it closes: a random fish not owned yet, revealed with a short effect in the fish
// view, and Level x 50 points paid when the effect ends.
#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class UILabel;
class UIButton;
class UIPanel;
}  // namespace engine

namespace reef {

class UILevelUp : public UIBase {
  ENGINE_COMPONENT(UILevelUp)
 public:
  static constexpr int kPointsPerLevel = 50;

  engine::Task Show(float delay) override;
  void GetRandomFish();
  engine::Task CoRandomFx();
  void OnClose();


  engine::UILabel* lbFishName = nullptr;
  engine::UILabel* lbRewardPoint = nullptr;
  engine::UIButton* btnClose = nullptr;
  engine::UIButton* btnOK = nullptr;
  engine::UIPanel* randomFx = nullptr;

 protected:
  void Awake() override;

 private:
  void SetButtons(bool enabled);
  bool OnKey(const SDL_KeyboardEvent& key) override;
  bool buttonsBound_ = false;
};

}  // namespace reef
