#pragma once
// UISetting: the "_Setting" panel: music and sound-effect mute switches (applied and saved at
// once), the steering sensitivity slider (saved when released) and the buttons that open the
// game's store page, the studio's social page and its developer page.
#include <string_view>

#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UISlider;
class UIToggle;
}  // namespace engine

namespace reef {

class UISetting : public UIBase {
  ENGINE_COMPONENT(UISetting)
 public:
  // Settings holding the outside links (absolute http or https URLs).
  static constexpr const char* kReviewLinkSetting = "links.store";
  static constexpr const char* kSocialLinkSetting = "links.social";
  static constexpr const char* kDeveloperLinkSetting = "links.developer";

  engine::Task Show(float delay) override;
  void OnClose();
  void OnBGM();
  void OnSound();
  void OnControlValueChange();
  void OnReview();
  void OnFacebook();
  void OnTweeter();
  void OnTidewick();


  engine::UIToggle* tgBGM = nullptr;
  engine::UIToggle* tgSound = nullptr;
  engine::UISlider* controller = nullptr;

 protected:
  void Awake() override;

 private:
  void OpenLink(const char* setting);
  bool OnKey(const SDL_KeyboardEvent& key) override;
  bool bound_ = false;
  engine::UIButton* btnClose_ = nullptr;
};

}  // namespace reef
