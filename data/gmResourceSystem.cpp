/*
 * Init publishes the system through FrameWork::gResource and puts a loader on its own game object;
 * before that, and after Shutdown, Load() returns null.
 */
#include "data/gmResourceSystem.h"
#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include "framework/gmUtility.h"

namespace reef {

void gmResourceSystem::Init() {
  systemName = "ResourceSystem";
  FrameWork::gResource = this;  // the framework's handle to this system
  access = gmUtility::AddComponent<gmResourceAccess>(&GetGameObject());
  isInit = true;
}

void gmResourceSystem::Shutdown() {
  // Only the pointer is dropped; the component is not removed here.
  access = nullptr;
  isInit = false;
}

ENGINE_REGISTER_COMPONENT(gmResourceSystem, t) {}
ENGINE_REGISTER_COMPONENT(gmResourceAccess, t) {}
ENGINE_REGISTER_COMPONENT(gmTableLoader, t) {}
ENGINE_REGISTER_COMPONENT(gmStringLoader, t) {}
ENGINE_REGISTER_COMPONENT(gmSoundLoader, t) {}

}  // namespace reef
