#pragma once
// gmResourceSystem: the one way every part of the game loads an asset by path (`Load()`),
// through the loader on the framework's object.
#include "data/gmResourceAccess.h"
#include "framework/gmISystem.h"

namespace reef {

class gmResourceSystem : public gmISystem {
  ENGINE_COMPONENT(gmResourceSystem)
 public:
  std::string_view SystemKind() const override { return "gmResourceSystem"; }
  void Init() override;
  void Shutdown() override;
  gmResourceAccess* Load() const { return access; }

 private:
  gmResourceAccess* access = nullptr;
};

}  // namespace reef
