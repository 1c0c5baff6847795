/*
 * Switches the store camera, the menu's cover and the player's fish between play and the large
 * view, and plays the reveal effect. Open and BringFishIn are separate steps, and Close turns off
 * what both turned on. A camera manager, menu or player that is absent is skipped.
 */
#include "ui/FishView.h"

#include <optional>

#include "data/gmSoundSystem.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/widgets/TweenAlpha.h"
#include "engine/widgets/UIPanel.h"
#include "framework/FrameWork.h"
#include "framework/gmUtility.h"
#include "game/CameraMng.h"
#include "player/PlayerSystem.h"
#include "ui/UIMenu.h"

namespace reef {

namespace {
void SetCamera(bool on) {
  if (CameraMng* cameras = CameraMng::I())
    if (cameras->CameraStore) cameras->CameraStore->GetGameObject().SetActive(on);
}
}  // namespace

void FishView::Open() {
  SetCamera(true);
  if (UIMenu* menu = UIMenu::Get()) menu->SetCovered(true);
}

void FishView::BringFishIn() {
  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  if (engine::GameObject* fish = player->GetPlayer()) fish->SetActive(false);
  player->SetFishViewStore(true);
}

void FishView::Close() {
  if (PlayerSystem* player = FrameWork::gPlayer) player->SetFishViewStore(false);
  SetCamera(false);
  if (UIMenu* menu = UIMenu::Get()) menu->SetCovered(false);
}

void FishView::Light(engine::GameObject* fish, bool owned) {
  if (auto* renderer = gmUtility::GetComponent<engine::MeshRenderer>(fish))
    renderer->GetMaterial().SetColor("_Color", owned ? kOwnedBody : kLockedBody);
}

void FishView::ResetAndHide(engine::GameObject* fish) {
  if (!fish) return;
  fish->GetTransform().SetLocalRotation({});
  fish->SetActive(false);
}

// Both arguments are used across waits: eachFrame is taken by value and so lives in the coroutine,
// while fx is a plain pointer whose panel must outlive the task.
engine::Task FishView::Reveal(engine::UIPanel* fx, std::function<void()> eachFrame) {
  engine::ParticleSystem* particle = nullptr;
  if (fx) {
    engine::GameObject* go = &fx->GetGameObject();
    go->SetActive(true);
    if (FrameWork::gSound) FrameWork::gSound->Play("Random_001");
    for (engine::TweenAlpha* tween : gmUtility::GetComponentsInChildren<engine::TweenAlpha>(go, std::nullopt, true)) {
      // Rewinds first, so a second reveal on the same panel fades from the start again.
      tween->ResetToBeginning();
      tween->PlayForward();
    }
    particle = gmUtility::GetComponentInChildren<engine::ParticleSystem>(go, std::nullopt, true);
  }
  // The body runs before the test, so a null fx or an effect without a particle system still waits
  // one frame.
  do {
    if (eachFrame) eachFrame();
    co_await engine::NextFrame{};
  } while (particle && particle->IsAlive(true));
  if (fx) fx->GetGameObject().SetActive(false);
}

}  // namespace reef
