#pragma once
// UISetting: the "_Setting" panel: music and sound-effect mute switches (applied and saved at
// once), the steering sensitivity slider (saved when released) and the buttons that open the
// game's store page, the studio's social page and its developer page; and the player's name on
// the ranking, typed into a text field, checked by the server's rule and kept by the game service
// (the next best sent carries it).
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/task/Task.h"
#include "ui/UIBase.h"

namespace engine {
class UIButton;
class UILabel;
class UISlider;
class UITextField;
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
  // The name field: Enter (or a press elsewhere) keeps a valid name, a name the rule refuses is
  // put back and said so.
  void OnNameSubmit(const std::string& name);
  // String ids: the field's caption, its rule, and the refusal.
  static constexpr int kNameCaptionMid = 128, kNameRuleMid = 129, kNameRefusedMid = 130;

  engine::UIToggle* tgBGM = nullptr;
  engine::UIToggle* tgSound = nullptr;
  engine::UISlider* controller = nullptr;
  engine::UITextField* nameField = nullptr;
  engine::UILabel* lbNameHint = nullptr;

 protected:
  void Awake() override;

 private:
  void OpenLink(const char* setting);
  bool OnKey(const SDL_KeyboardEvent& key) override;
  void SetNameHint(int mid, bool refused);
  bool bound_ = false;
  engine::UIButton* btnClose_ = nullptr;
};

}  // namespace reef
