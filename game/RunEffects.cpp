#include "game/RunEffects.h"

#include "data/gmResourceSystem.h"
#include "engine/asset/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/FrameWork.h"

namespace reef {

void SpawnEffect(const std::string& path, engine::Vector3 worldPosition) {
  if (!FrameWork::gResource || !FrameWork::gResource->Load()) return;
  auto tpl = FrameWork::gResource->Load()->LoadAsset<engine::Template>(path);
  if (!tpl) {
    engine::Log::Warning("the effect '{}' is missing", path);
    return;
  }
  try {
    // Placed before it wakes: its first burst comes out where the fish is, not at the origin.
    engine::Instantiate(*tpl, worldPosition, engine::Quaternion::Identity());
  } catch (const engine::TemplateError& e) {
    engine::Log::Error("effect '{}': {}", path, e.what());
  }
}

}  // namespace reef
