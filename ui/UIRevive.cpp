/*
 * Runs the timed offer to continue a finished run in exchange for a video. Show either opens the
 * offer and starts CoRevive or goes straight to OnSkip; the skip button, Escape and the end of the
 * count-down lead to OnSkip as well. OnSkip clears isRevive and asks the UI system to hide the
 * panel; Hide then reads isRevive to choose between continuing the run and returning to Prepare.
 */
#include "ui/UIRevive.h"

#include <SDL2/SDL.h>

#include "data/gmSoundSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Engine.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/TweenAlpha.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "game/GameSystem.h"
#include "online/GMAdsHelper.h"
#include "online/VideoAdsHelper.h"
#include "ui/UISystem.h"

namespace reef {

namespace {
// The run's counters and the advertisements, each reached in one place.
int PlayTime() { return FrameWork::gGame ? FrameWork::gGame->GetPlayTime() : 0; }
bool ReviveEarned() { return FrameWork::gGame && FrameWork::gGame->ReviveEarned(); }
bool VideoReady() { return VideoAdsHelper::Instance && VideoAdsHelper::Instance->IsReady(); }
void StartRewardedVideo() {
  if (VideoAdsHelper::Instance) VideoAdsHelper::Instance->ShowRewardedAd();
}
void ShowInterstitial() {
  if (GMAdsHelper::Instance) GMAdsHelper::Instance->ShowInterstitial();
}
}  // namespace

// Beyond the base, only the template references are carried over. The count-down flags and
// buttonsBound_ start false in the copy, so its own Awake subscribes its own buttons.
UIRevive::UIRevive(const UIRevive& o)
    : UIBase(o), button(o.button), btnRevive(o.btnRevive), btnSkip(o.btnSkip) {}

void UIRevive::RemapReferences(const engine::ObjectMap& map) {
  UIBase::RemapReferences(map);
  button = map.Map(button);
  btnRevive = map.Map(btnRevive);
  btnSkip = map.Map(btnSkip);
}

void UIRevive::Awake() {
  UIBase::Awake();
  engine::GameObject* go = &GetGameObject();
  _lbTime = gmUtility::GetComponentInChildren<engine::UILabel>(go, "Time", true);
  _spTime = gmUtility::GetComponentInChildren<engine::UISprite>(go, "Time", true);
  _back = gmUtility::GetComponentInChildren<engine::UISprite>(go, "Back", true);
  if (_back) backAlpha_ = _back->Alpha();
  if (button) button->SetActive(false);
  if (!buttonsBound_) {
    buttonsBound_ = true;
    if (btnRevive) btnRevive->onClick.Subscribe([this] { OnRevive(); });
    if (btnSkip) btnSkip->onClick.Subscribe([this] { OnSkip(); });
  }
}

// The start alpha is set to the opposite end first, so the fade runs its full way. With a template
// alpha of 0.6, FadeBack(1) goes from 0 to 0.6 and FadeBack(0) from 0.6 to 0.
void UIRevive::FadeBack(float to) {
  if (!_back) return;
  _back->SetAlpha((1.0f - to) * backAlpha_);
  engine::TweenAlpha::Begin(_back->GetGameObject(), kBackFade, to * backAlpha_);
}

engine::Task UIRevive::Show(float delay) {
  FadeBack(1);
  co_await UIBase::Show(delay);
  co_await engine::WaitSeconds{1.0f};
  const int playTime = PlayTime();
  if (ReviveEarned() && VideoReady()) {
    if (button) button->SetActive(true);
    if (_lbTime) _lbTime->SetText(engine::FormatText("{0}", {std::int64_t{playTime}}));
    coRevive = StartTask(CoRevive(), "UIRevive.CoRevive");
    countDownStarted_ = true;
  } else {
    OnSkip();
  }
}

engine::Task UIRevive::CoRevive() {
  float fillTime = 0;
  if (_spTime) _spTime->SetFillAmount(0);
  // Waiting a frame before the first step means OnSkip cannot be reached before Show has stored
  // coRevive and set countDownStarted_.
  co_await engine::NextFrame{};
  for (;;) {
    fillTime += engine::Time::DeltaTime();
    if (fillTime >= kCountDown) {
      if (_spTime) _spTime->SetFillAmount(1);
      insideCountDown_ = true;  // the task ends right here; OnSkip must not stop it
      OnSkip();
      insideCountDown_ = false;
      co_return;
    }
    // The ring shows the share of time used: 1.25 s of 5 gives 0.25. The full ring is set above,
    // so this stays under 1.
    if (_spTime) _spTime->SetFillAmount(fillTime / kCountDown);
    if (FrameWork::gSound && !FrameWork::gSound->IsPlay("Point_001")) FrameWork::gSound->Play("Point_001");
    co_await engine::NextFrame{};
  }
}

void UIRevive::OnRevive() {
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
  // Stops the count-down before the video starts, so it cannot run out and skip while the video
  // plays.
  if (countDownStarted_) StopTask(coRevive);
  StartRewardedVideo();
}

void UIRevive::OnSkip() {
  // Once a count-down has run, every later skip clicks, the automatic ones too.
  if (countDownStarted_) {
    if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
    if (!insideCountDown_) StopTask(coRevive);
  }
  isRevive = false;
  if (FrameWork::gUI) FrameWork::gUI->HidePanel("_Revive");
}

engine::Task UIRevive::Hide(float delay) {
  // With the offer inactive, OnKey ignores R and Escape during the closing steps.
  if (button) button->SetActive(false);
  co_await engine::WaitSeconds{kCloseWait};
  if (GameSystem* game = FrameWork::gGame) {
    if (isRevive) {
      game->ContinueRun();
    } else {
      game->SetGameState(eGameState::Prepare);
      ShowInterstitial();
    }
  }
  FadeBack(0);
  // Waits out the backdrop's fade, so the base class hides the panel only after it is done.
  co_await engine::WaitSeconds{kBackFade};
  co_await UIBase::Hide(delay);
}

// ---- keyboard: R revives, Escape skips, while the offer stands

bool UIRevive::OnKey(const SDL_KeyboardEvent& key) {
  if (key.repeat || !button || !button->ActiveInHierarchy()) return false;
  engine::UIButton* target = key.keysym.sym == SDLK_r ? btnRevive : key.keysym.sym == SDLK_ESCAPE ? btnSkip : nullptr;
  if (!target || !target->IsEnabled() || !target->GetGameObject().ActiveInHierarchy()) return false;
  // Raises the button's own event, so a key takes the same path as a press.
  target->onClick.Raise();
  return true;
}

ENGINE_REGISTER_COMPONENT(UIRevive, t) {
  UIBase::PanelFields(t);
  t.Reference("button", &UIRevive::button);
  t.Reference("btnRevive", &UIRevive::btnRevive);
  t.Reference("btnSkip", &UIRevive::btnSkip);
}

}  // namespace reef
