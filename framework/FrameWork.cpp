#include "framework/FrameWork.h"

#include <string_view>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/DisplaySettings.h"
#include "game/GameSystem.h"  // the Loading state the framework enters when all are restored

namespace reef {

namespace {
// The eight systems in their fixed order, by their registered component names: each publishes
// itself through its handle when the framework initialises it.
constexpr std::string_view kSystemTypes[] = {"gmTableSystem", "gmResourceSystem", "gmSoundSystem", "gmStringSystem",
                                             "UISystem",      "GameSystem",       "PlayerSystem",  "EffectSystem"};
}  // namespace

void FrameWork::SystemInit() {
  engine::DisplaySettings::SetScreenNeverSleeps(true);
  engine::DisplaySettings::SetTargetFrameRate(60);
  engine::GameObject* go = &GetGameObject();
  for (std::string_view name : kSystemTypes) {
    gmISystem* system = nullptr;
    for (const auto& c : go->Components())  // one the object already carries
      if (auto* s = dynamic_cast<gmISystem*>(c.get()); s && !system && s->SystemKind() == name) system = s;
    if (!system)
      if (const engine::ComponentType* type = engine::ComponentRegistry::Instance().Find(name))
        system = dynamic_cast<gmISystem*>(go->Attach(type->Create()));
    if (!system) {
      engine::Log::Error("FrameWork: the system '{}' is not a registered system type; left out", name);
      continue;
    }
    lstSystem.push_back(system);
  }
  gmFrameWork::SystemInit();
}

void FrameWork::SystemReady() {
  if (gGame) gGame->SetGameState(eGameState::Loading);
  engine::Log::Info("FrameWork::SystemReady()");
}

void FrameWork::OnDestroy() {
  gmFrameWork::OnDestroy();
  // The base call has already cleared m_Instance if this was the registered object, which is the
  // null case. A destroyed duplicate sees another instance and leaves the live handles alone.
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
