#pragma once
// UIRevive: the "_Revive" panel, shown one second into GameOver. It offers to continue the run
// for a rewarded video (when GameSystem::ReviveEarned and a video is ready) with a five-second
// ring, or closes by itself; closing continues the run or returns to the menu with an interstitial.
#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class UILabel;
class UISprite;
class UIButton;
}  // namespace engine

namespace reef {

class UIRevive : public UIBase {
  ENGINE_COMPONENT(UIRevive)
 public:
  static constexpr float kCountDown = 5.0f;     // seconds of game clock to decide
  static constexpr float kBackFade = 0.7f;      // the backdrop's fade
  static constexpr float kCloseWait = 0.3f;     // the closing step's wait before it acts

  UIRevive() = default;
  UIRevive(const UIRevive& o);

  engine::Task Show(float delay) override;
  engine::Task Hide(float delay) override;
  engine::Task CoRevive();
  void OnRevive();
  void OnSkip();

  void RemapReferences(const engine::ObjectMap& map) override;

  engine::UILabel* _lbTime = nullptr;
  engine::UISprite* _spTime = nullptr;
  engine::UISprite* _back = nullptr;
  engine::GameObject* button = nullptr;  // the offer: revive button and ring (template)
  engine::UIButton* btnRevive = nullptr;  // template
  engine::UIButton* btnSkip = nullptr;    // template
  engine::TaskHandle coRevive{};
  bool isRevive = false;

 protected:
  void Awake() override;

 private:
  // Fades the backdrop to `to` of the strength its template gives it (it dims, not covers).
  void FadeBack(float to);
  bool OnKey(const SDL_KeyboardEvent& key) override;
  float backAlpha_ = 1;  // the backdrop's own alpha in the template
  bool countDownStarted_ = false;
  bool insideCountDown_ = false;
  bool buttonsBound_ = false;
};

}  // namespace reef
