/*
 * Ties the settings panel's widgets to the sound options, the steering value, the ranking name and
 * the outside links. Awake finds the widgets by name and subscribes the handlers once, and Show
 * loads the current values into them before the panel appears. From then on a changed switch,
 * slider or name is passed on by its handler, with no confirm step. Escape raises the close
 * button's own event, so both ways of closing run OnClose.
 */
#include "ui/UISetting.h"

#include <SDL2/SDL.h>

#include <string>

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/SecurePrefs.h"
#include "engine/services/Url.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISlider.h"
#include "engine/widgets/UITextField.h"
#include "engine/widgets/UIToggle.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "online/GPGHelper.h"
#include "player/PlayerSystem.h"
#include "ranking/NickName.h"
#include "ui/LocalizedLabel.h"
#include "ui/UISystem.h"

namespace reef {

namespace {

void PlayClick() {
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
}

// Applies one mute switch: the option, its saved value and the sounds already playing.
void ApplyMute(bool gmSoundSystem::*option, std::string_view key) {
  // The change event passes no argument, so the switch is taken from UIToggle::Current; with none,
  // nothing is changed or saved.
  engine::UIToggle* toggle = engine::UIToggle::Current();
  if (!toggle) return;
  PlayClick();
  gmSoundSystem* sound = FrameWork::gSound;
  if (!sound) return;
  // SetMute takes no value, so the option has to be written before it is called.
  sound->*option = toggle->Value();
  engine::SecurePrefs::Default().SetBool(key, toggle->Value());
  sound->SetMute();
}

}  // namespace

void UISetting::Awake() {
  UIBase::Awake();
  engine::GameObject* go = &GetGameObject();
  // The panel's own children are all active in its template; they are searched inactive ones
  // included because the creation step runs before the children count as active.
  tgBGM = gmUtility::GetComponentInChildren<engine::UIToggle>(go, "BGM", true);
  tgSound = gmUtility::GetComponentInChildren<engine::UIToggle>(go, "Sound", true);
  controller = gmUtility::GetComponentInChildren<engine::UISlider>(go, "Control", true);
  nameField = gmUtility::GetComponentInChildren<engine::UITextField>(go, "Name", true);
  lbNameHint = gmUtility::GetComponentInChildren<engine::UILabel>(go, "NameHint", true);
  // A repeated Awake looks the widgets up again but stops here, since subscribing twice would run
  // each handler twice per event.
  if (bound_) return;
  bound_ = true;
  if (nameField) {
    nameField->maxChars = static_cast<int>(rankd::kMaxNickNameChars);
    nameField->onSubmit.Subscribe([this](const std::string& name) { OnNameSubmit(name); });
    // While typing, the hint follows the raw text; OnNameSubmit checks the cleaned text, so only
    // its verdict decides whether the name is kept.
    nameField->onChange.Subscribe([this](const std::string& name) {
      SetNameHint(rankd::IsValidNickName(name) ? kNameRuleMid : kNameRefusedMid, !rankd::IsValidNickName(name));
    });
  }
  if (controller) controller->onDragFinished.Subscribe([this] { OnControlValueChange(); });
  if (tgBGM) tgBGM->onChange.Subscribe([this] { OnBGM(); });
  if (tgSound) tgSound->onChange.Subscribe([this] { OnSound(); });
  auto bind = [this, go](std::string_view name, void (UISetting::*handler)()) -> engine::UIButton* {
    auto* b = gmUtility::GetComponentInChildren<engine::UIButton>(go, name, true);
    if (b) b->onClick.Subscribe([this, handler] { (this->*handler)(); });
    return b;
  };
  btnClose_ = bind("Close", &UISetting::OnClose);
  bind("Review", &UISetting::OnReview);
  bind("Facebook", &UISetting::OnFacebook);
  bind("Tweeter", &UISetting::OnTweeter);
  bind("Tidewick", &UISetting::OnTidewick);
}

engine::Task UISetting::Show(float delay) {
  // The switches show the saved options without raising their change handlers.
  if (gmSoundSystem* sound = FrameWork::gSound) {
    if (tgBGM) tgBGM->Set(sound->optMuteBGM, false);
    if (tgSound) tgSound->Set(sound->optMuteSound, false);
  }
  if (controller && FrameWork::gPlayer) controller->SetValue(FrameWork::gPlayer->ControlValue());
  // Filling the field from the service on each opening drops text that was typed but not accepted
  // last time.
  if (nameField && GPGHelper::Instance) nameField->SetText(GPGHelper::Instance->Service().CurrentName());
  SetNameHint(kNameRuleMid, false);
  co_await UIBase::Show(delay);
}

void UISetting::OnNameSubmit(const std::string& name) {
  GPGHelper* gpg = GPGHelper::Instance;
  if (!gpg) return;
  engine::GameService& service = gpg->Service();
  const std::string clean = engine::GameService::CleanName(name);
  if (clean == service.CurrentName()) {
    SetNameHint(kNameRuleMid, false);
    return;
  }
  // The service is asked only when the rule accepts the cleaned name. A refusal from either puts
  // the current name back in the field.
  if (!rankd::IsValidNickName(clean) || !service.SetChosenName(clean)) {
    if (nameField) nameField->SetText(service.CurrentName());
    // Set after the field's text, so if SetText raises onChange, the hint that handler writes is
    // replaced by the refusal.
    SetNameHint(kNameRefusedMid, true);
    return;
  }
  if (nameField) nameField->SetText(clean);
  SetNameHint(kNameRuleMid, false);
  engine::Log::Info("UISetting: the player's name on the ranking is now \"{}\"", clean);
}

void UISetting::SetNameHint(int mid, bool refused) {
  if (!lbNameHint) return;
  if (auto* localized = lbNameHint->GetGameObject().GetComponent<LocalizedLabel>()) {
    localized->mid = mid;
    localized->Refresh();
  }
  lbNameHint->SetColor(refused ? engine::Color{1.0f, 0.55f, 0.5f, 1} : engine::Color{0.62f, 0.76f, 0.9f, 1});
}

void UISetting::OnClose() {
  PlayClick();
  if (FrameWork::gUI) FrameWork::gUI->HidePanel("_Setting");
}

void UISetting::OnBGM() { ApplyMute(&gmSoundSystem::optMuteBGM, "Opt_Mute_BGM"); }
void UISetting::OnSound() { ApplyMute(&gmSoundSystem::optMuteSound, "Opt_Mute_Sound"); }

// Runs when a drag ends, not during it, so one drag hands the player system one value.
void UISetting::OnControlValueChange() {
  if (controller && FrameWork::gPlayer) FrameWork::gPlayer->SetControlValue(controller->Value());
}

// The argument is a settings key, not a link. An empty link and a failed open are only logged; the
// panel stays as it is.
void UISetting::OpenLink(const char* setting) {
  const std::string link = engine::Settings::Get().String(setting, "");
  if (link.empty()) {
    engine::Log::Warning("UISetting: no link is set ({})", setting);
    return;
  }
  if (!engine::Url::Open(link)) engine::Log::Warning("UISetting: the link of {} was not opened", setting);
}

void UISetting::OnReview() {
  PlayClick();
  OpenLink(kReviewLinkSetting);
}

void UISetting::OnFacebook() {
  PlayClick();
  OpenLink(kSocialLinkSetting);
}

void UISetting::OnTweeter() { PlayClick(); }

void UISetting::OnTidewick() {
  PlayClick();
  OpenLink(kDeveloperLinkSetting);
}

// ---- Escape closes the panel like its close button

bool UISetting::OnKey(const SDL_KeyboardEvent& key) {
  if (key.repeat || key.keysym.sym != SDLK_ESCAPE) return false;
  if (btnClose_) btnClose_->onClick.Raise();
  return true;
}

// No references of its own are listed: Awake finds the widgets by object name, so renaming one in
// the template without changing Awake cuts it off.
ENGINE_REGISTER_COMPONENT(UISetting, t) { UIBase::PanelFields(t); }

}  // namespace reef
