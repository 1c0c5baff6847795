#pragma once
// gmISystem: the base of the game's eight long-lived systems (tables, resources, sound, strings,
// UI, game, player, effects). The framework initialises, restores, releases and shuts them down.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace reef {

class gmISystem : public engine::Behaviour {
 public:
  gmISystem() = default;
  gmISystem(const gmISystem&) = default;

  // Which of the framework's systems this is: the system class's own name, kept by a subclass
  // (a test's recording system still counts as the table system).
  virtual std::string_view SystemKind() const = 0;
  virtual void Init() { isInit = true; }
  virtual void Shutdown() { isInit = false; }
  // Loads what the system needs; the base marks the system available and waits one frame.
  virtual engine::Task SysRestore();
  virtual void SysRelease() { isAvailable = false; }

  const std::string& SystemName() const { return systemName; }
  bool IsInit() const { return isInit; }
  bool IsAvailable() const { return isAvailable; }

 protected:
  std::string systemName = "ISystem";
  bool isInit = false;
  bool isAvailable = false;
};

}  // namespace reef
