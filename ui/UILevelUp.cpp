#include "ui/UILevelUp.h"

#include <SDL2/SDL.h>

#include "data/gmSoundSystem.h"
#include "data/gmTableSystem.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/NumberFormat.h"
#include "engine/widgets/TweenAlpha.h"
#include "engine/widgets/UIButton.h"
#include "engine/widgets/UILabel.h"
#include "engine/widgets/UIPanel.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "game/CameraMng.h"
#include "player/PlayerSystem.h"
#include "ui/FishItem.h"
#include "ui/UICommand.h"
#include "ui/UIMenu.h"
#include "ui/UISystem.h"

namespace reef {

namespace {
// The fish view's camera, reached in one place.
void SetStoreCamera(bool on) {
  CameraMng* cameras = CameraMng::I();
  if (cameras && cameras->CameraStore) cameras->CameraStore->GetGameObject().SetActive(on);
}
}  // namespace

void UILevelUp::Awake() {
  UIBase::Awake();
  engine::GameObject* go = &GetGameObject();
  lbFishName = gmUtility::GetComponentInChildren<engine::UILabel>(go, "FishName", true);
  lbRewardPoint = gmUtility::GetComponentInChildren<engine::UILabel>(go, "RewardPoint", true);
  btnClose = gmUtility::GetComponentInChildren<engine::UIButton>(go, "Close", true);
  btnOK = gmUtility::GetComponentInChildren<engine::UIButton>(go, "OK_Btn", true);
  randomFx = gmUtility::GetComponentInChildren<engine::UIPanel>(go, "Random_Fx", true);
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
  if (lbRewardPoint) lbRewardPoint->SetText(engine::FormatText("X {0}", {std::int64_t{level} * kPointsPerLevel}));
  SetStoreCamera(true);
  if (UIMenu* menu = UIMenu::Get()) menu->SetCovered(true);
  if (player) {
    if (engine::GameObject* fish = player->GetPlayer()) fish->SetActive(false);
    player->SetFishViewStore(true);
  }
  co_await UIBase::Show(delay);
}

void UILevelUp::SetButtons(bool enabled) {
  if (btnClose) btnClose->SetIsEnabled(enabled);
  if (btnOK) btnOK->SetIsEnabled(enabled);
}

void UILevelUp::GetRandomFish() {
  SetButtons(false);
  StartTask(CoRandomFx(), "UILevelUp.CoRandomFx");
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  int id = player->BuyRandomFish();
  player->AddMyFish(id);
  // A fish last seen locked in the store is still darkened: show the prize in its colours.
  if (engine::GameObject* fish = player->GetPlayer())
    if (auto* renderer = gmUtility::GetComponent<engine::MeshRenderer>(fish))
      renderer->GetMaterial().SetColor("_Color", engine::Color::White());
  if (lbFishName && FrameWork::gTable)
    lbFishName->SetText(FishItem::DisplayName(id));
  if (player->IsChallenge(eChallengeType::NewFish)) player->challengeCurValue += 1;
}

engine::Task UILevelUp::CoRandomFx() {
  engine::ParticleSystem* particle = nullptr;
  if (randomFx) {
    engine::GameObject* fx = &randomFx->GetGameObject();
    fx->SetActive(true);
    if (FrameWork::gSound) FrameWork::gSound->Play("Random_001");
    for (engine::TweenAlpha* tween : gmUtility::GetComponentsInChildren<engine::TweenAlpha>(fx, std::nullopt, true)) {
      tween->ResetToBeginning();
      tween->PlayForward();
    }
    particle = gmUtility::GetComponentInChildren<engine::ParticleSystem>(fx, std::nullopt, true);
  }
  co_await engine::NextFrame{};
  while (particle && particle->IsAlive(true)) co_await engine::NextFrame{};
  if (randomFx) randomFx->GetGameObject().SetActive(false);
  SetButtons(true);
  if (PlayerSystem* player = FrameWork::gPlayer) player->SetPoint(player->Point() + player->Level() * kPointsPerLevel);
}

void UILevelUp::OnClose() {
  if (FrameWork::gSound) FrameWork::gSound->Play("Ui_Btn001");
  PlayerSystem* player = FrameWork::gPlayer;
  if (player) {
    if (engine::GameObject* fish = player->GetPlayer()) fish->GetTransform().SetLocalRotation({});
    player->SetFishViewStore(false);
  }
  if (FrameWork::gUI) {
    UICommand cmd;
    cmd.name = "_LevelUp";
    cmd.cmd = eUICmd::Hide;
    cmd.cmdValue = 0.2f;
    FrameWork::gUI->Command(cmd);
  }
  SetStoreCamera(false);
  if (UIMenu* menu = UIMenu::Get()) menu->SetCovered(false);
  if (player) player->UpdateChallenge();
}

// ---- keyboard: Escape closes the panel once its buttons are enabled

bool UILevelUp::OnKey(const SDL_KeyboardEvent& key) {
  if (key.repeat || key.keysym.sym != SDLK_ESCAPE || !btnClose || !btnClose->IsEnabled()) return false;
  btnClose->onClick.Raise();
  return true;
}

ENGINE_REGISTER_COMPONENT(UILevelUp, t) { UIBase::PanelFields(t); }

}  // namespace reef
