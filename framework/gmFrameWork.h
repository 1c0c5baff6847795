#pragma once
// gmFrameWork: owns the ordered list of systems and drives their lifecycle: Init, restore one
// after another at frame ends, then SystemReady; release and shutdown in reverse at quit.
// FrameWork (the game's subclass) decides which systems exist.
#include <functional>
#include <typeinfo>
#include <vector>

#include "framework/gmISystem.h"
#include "framework/gmSingleton.h"

namespace reef {

class gmFrameWork : public gmSingleton<gmFrameWork> {
  ENGINE_COMPONENT(gmFrameWork)
 public:
  void Init() override;
  virtual void SystemInit();
  virtual engine::Task SystemRestore(std::function<void()> nextAction);
  virtual void SystemReady();
  void SystemRelease(std::function<void()> nextAction);
  void SystemShutdown();

  // The first system whose exact type is T (a subclass does not match), or nothing.
  template <typename T>
  T* GetSystem() const {
    for (gmISystem* s : lstSystem)
      if (s && typeid(*s) == typeid(T)) return static_cast<T*>(s);
    return nullptr;
  }
  const std::vector<gmISystem*>& Systems() const { return lstSystem; }

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 protected:
  std::vector<gmISystem*> lstSystem;
};

}  // namespace reef
