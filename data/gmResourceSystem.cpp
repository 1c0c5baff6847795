#include "data/gmResourceSystem.h"

#include "framework/gmUtility.h"

namespace reef {

void gmResourceSystem::Init() {
  systemName = "ResourceSystem";
  access = gmUtility::AddComponent<gmResourceAccess>(&GetGameObject());
  isInit = true;
}

void gmResourceSystem::Shutdown() {
  access = nullptr;
  isInit = false;
}

}  // namespace reef
