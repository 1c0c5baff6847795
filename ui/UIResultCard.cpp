/*
 * Presents a finished run: its time, points, experience and the current challenge, with a pop-in
 * and, for a new best, a sound and a confetti burst. Show stores the run and activates the card,
 * and Refresh writes the texts from that stored run, so a language change can rewrite them at any
 * time while the card is enabled. The buttons only forward to onAgain and onClose, which the owner
 * sets. Disabling the card stops its tweens.
 */
#include "ui/UIResultCard.h"

#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include <algorithm>
#include <cmath>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIProgressBar.h"
#include "engine/widgets/UISprite.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "ui/LocalizedLabel.h"
#include "ui/UIMenu.h"

namespace reef {
namespace {

template <typename T>
T* Child(engine::GameObject& root, std::string_view name) {
  return gmUtility::GetComponentInChildren<T>(&root, name, true);
}

std::string Text(int mid, const char* fallback) {
  std::string text = FrameWork::gString ? FrameWork::gString->TextOr(mid, fallback) : fallback;
  return gmStringSystem::ToUpperAscii(std::move(text));
}

}  // namespace

void UIResultCard::Awake() {
  engine::GameObject& go = GetGameObject();
  lbHeadline_ = Child<engine::UILabel>(go, "Headline");
  lbTime_ = Child<engine::UILabel>(go, "TimeValue");
  lbBest_ = Child<engine::UILabel>(go, "BestValue");
  lbPoints_ = Child<engine::UILabel>(go, "PointsValue");
  lbExp_ = Child<engine::UILabel>(go, "ExpValue");
  lbChallenge_ = Child<engine::UILabel>(go, "Challenge");
  pbChallenge_ = Child<engine::UIProgressBar>(go, "ChallengeBar");
  btnAgain_ = Child<engine::UIButton>(go, "Again");
  btnMenu_ = Child<engine::UIButton>(go, "Menu");
  // The confetti list is rebuilt on each Awake, while bound_ keeps the button handlers to one
  // subscription.
  confetti_.clear();
  if (engine::Transform* group = Child<engine::Transform>(go, "Confetti"))
    for (engine::Transform* bit : group->Children())
      if (auto* sprite = bit->GetGameObject().GetComponent<engine::UISprite>()) confetti_.push_back(sprite);
  if (bound_) return;
  bound_ = true;
  if (btnAgain_) btnAgain_->onClick.Subscribe([this] {
      // The callback is looked up when pressed, so the owner may set or replace it after Awake.
      if (onAgain) onAgain();
    });
  if (btnMenu_) btnMenu_->onClick.Subscribe([this] {
      if (onClose) onClose();
    });
}

void UIResultCard::OnEnable() {
  languageToken_ = gmStringSystem::OnLanguageChanged.Subscribe([this] { Refresh(); });
}

void UIResultCard::OnDisable() {
  gmStringSystem::OnLanguageChanged.Unsubscribe(languageToken_);
  languageToken_ = 0;
  // Stopped here so that no tween goes on changing the card or its confetti while it is disabled.
  pop_.Kill();
  for (engine::Tween& t : confettiTweens_) t.Kill();
  confettiTweens_.clear();
}

void UIResultCard::Show(const Run& run, float challengeFraction) {
  // The run has to be stored before Refresh, which reads run_ and not the argument.
  run_ = run;
  engine::GameObject& go = GetGameObject();
  go.SetActive(true);
  Refresh();
  SetChallengeProgress(challengeFraction);
  // The card pops in on the game clock.
  engine::Transform& t = go.GetTransform();
  // A pop still running from an earlier Show would compete with the new one for the same scale.
  pop_.Kill();
  t.SetLocalScale(engine::Vector3::One() * 0.85f);
  pop_ = engine::Tween::LocalScale(t, engine::Vector3::One(), kPopSeconds).SetEase(engine::Ease::OutBack);
  if (run.NewBest()) {
    if (FrameWork::gSound) FrameWork::gSound->Play("NewBest_001");
    Burst();
    if (lbHeadline_) UIMenu::Pulse(lbHeadline_->GetTransform(), 1.25f);
  }
}

void UIResultCard::Hide() {
  pop_.Kill();
  // A pop killed midway leaves an in-between scale, so full size is put back before the card goes.
  GetGameObject().GetTransform().SetLocalScale(engine::Vector3::One());
  GetGameObject().SetActive(false);
}

// Throws the bits outwards from the centre at evenly spaced angles, turned by 0.2 radians. Even
// bits reach 340 and odd ones 250, and the height is cut to 0.6, giving a flattened double ring:
// bit 0 lands near (333, 41). With no confetti the loop does not run, so n = 0 divides nothing.
void UIResultCard::Burst() {
  for (engine::Tween& t : confettiTweens_) t.Kill();
  confettiTweens_.clear();
  const float n = static_cast<float>(confetti_.size());
  for (size_t i = 0; i < confetti_.size(); ++i) {
    engine::UISprite* bit = confetti_[i];
    const float angle = 2.0f * engine::kPi * static_cast<float>(i) / n + 0.2f;
    const float reach = i % 2 ? 250.0f : 340.0f;
    engine::Transform& t = bit->GetTransform();
    t.SetLocalPosition(engine::Vector3::Zero());
    bit->SetAlpha(1.0f);
    confettiTweens_.push_back(engine::Tween::LocalMove(t, {std::cos(angle) * reach, std::sin(angle) * reach * 0.6f, 0},
                                                       kBurstSeconds)
                                  .SetEase(engine::Ease::OutCubic));
    // The fade starts at 0.4 of the burst and lasts 0.6 of it, so a bit turns invisible just as
    // its flight ends.
    confettiTweens_.push_back(engine::Tween::Float(
                                  *bit, [bit] { return bit->Alpha(); }, [bit](float a) { bit->SetAlpha(a); }, 0.0f,
                                  kBurstSeconds * 0.6f)
                                  .SetDelay(kBurstSeconds * 0.4f));
  }
}

void UIResultCard::SetChallengeProgress(float fraction) {
  if (pbChallenge_) pbChallenge_->SetValue(fraction);
}

// Also false when a parent object is inactive, even if the card itself is switched on.
bool UIResultCard::Shown() const { return GetGameObject().ActiveInHierarchy(); }

void UIResultCard::Refresh() {
  if (lbHeadline_) {
    lbHeadline_->SetText(run_.NewBest() ? Text(kNewBestMid, "New best!") : Text(kRunOverMid, "Run over"));
    lbHeadline_->SetColor(run_.NewBest() ? engine::Color{1.0f, 0.84f, 0.31f, 1} : engine::Color{0.81f, 0.9f, 1.0f, 1});
  }
  // bestBefore is the best from before this run, so the larger one is current: 72 seconds against
  // 60 shows 72, and 45 against 60 shows 60.
  const int best = std::max(run_.seconds, run_.bestBefore);
  if (lbTime_) lbTime_->SetText(engine::FormatN0(run_.seconds));
  if (lbBest_) lbBest_->SetText(engine::FormatN0(best));
  if (lbPoints_) lbPoints_->SetText("+" + engine::FormatN0(run_.points));
  if (lbExp_) lbExp_->SetText("+" + UIMenu::ShortFloat(run_.exp));
  // The challenge text comes from the menu, so the two read the same; without a menu the label
  // keeps its old text. The bar is not touched here but in SetChallengeProgress.
  if (UIMenu* menu = UIMenu::Get(); menu && lbChallenge_) lbChallenge_->SetText(menu->ChallengeLine());
}

ENGINE_REGISTER_COMPONENT(UIResultCard, t) {}

}  // namespace reef
