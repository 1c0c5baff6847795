#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include "data/gmResourceSystem.h"
#include "data/gmSoundSystem.h"
#include "data/gmStringSystem.h"
#include "data/gmTableSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/DisplaySettings.h"
#include "framework/EffectSystem.h"
#include "framework/gmUtility.h"
#include "game/GameSystem.h"
#include "player/PlayerSystem.h"
#include "ui/UISystem.h"

namespace reef {

void FrameWork::SystemInit() {
  engine::DisplaySettings::SetScreenNeverSleeps(true);
  engine::DisplaySettings::SetTargetFrameRate(60);
  engine::GameObject* go = &GetGameObject();
  lstSystem.push_back(gmUtility::AddComponent<gmTableSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<gmResourceSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<gmSoundSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<gmStringSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<UISystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<GameSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<PlayerSystem>(go));
  lstSystem.push_back(gmUtility::AddComponent<EffectSystem>(go));
  gmFrameWork::SystemInit();
}

engine::Task FrameWork::SystemRestore(std::function<void()> nextAction) {
  gTable = GetSystem<gmTableSystem>();
  gResource = GetSystem<gmResourceSystem>();
  gSound = GetSystem<gmSoundSystem>();
  gString = GetSystem<gmStringSystem>();
  gUI = GetSystem<UISystem>();
  gGame = GetSystem<GameSystem>();
  gPlayer = GetSystem<PlayerSystem>();
  gEffect = GetSystem<EffectSystem>();
  co_await gmFrameWork::SystemRestore(std::move(nextAction));
}

void FrameWork::SystemReady() {
  if (GameSystem* game = GetSystem<GameSystem>()) game->SetGameState(eGameState::Loading);
  engine::Log::Info("FrameWork::SystemReady()");
}

void FrameWork::OnDestroy() {
  gmFrameWork::OnDestroy();
  if (m_Instance == nullptr || m_Instance == this) ClearHandles();
}

void FrameWork::ClearHandles() {
  gTable = nullptr;
  gResource = nullptr;
  gSound = nullptr;
  gString = nullptr;
  gUI = nullptr;
  gGame = nullptr;
  gPlayer = nullptr;
  gEffect = nullptr;
  gPanels = nullptr;
}

ENGINE_REGISTER_COMPONENT(FrameWork, t) {}

}  // namespace reef
