#pragma once
// gmSingleton<T>: gives a component type one well-known instance per engine (`I()`): the first T
// of an engine's scene to wake registers itself (and runs Init once); later ones stay unregistered.
// A lookup never makes an object: without a registered T, I() is nullptr. Used by the framework,
// the cameras and the ranking client.
#include "engine/core/Behaviour.h"
#include "framework/EngineHandle.h"

namespace reef {

template <typename T>
class gmSingleton : public engine::Behaviour {
 public:
  gmSingleton() = default;
  gmSingleton(const gmSingleton&) = default;

  // The current engine's registered instance, or nullptr.
  static T* I() { return m_Instance; }
  static bool HasInstance() { return m_Instance.Get() != nullptr; }

  virtual void Init() {}

  void Awake() override {
    if (!m_Instance.Get(GetEngine())) {
      m_Instance.Set(GetEngine(), static_cast<T*>(this));
      Init();
    }
  }
  void OnApplicationQuit() override { m_Instance.Set(GetEngine(), nullptr); }
  void OnDestroy() override {
    if (m_Instance.Get(GetEngine()) == static_cast<T*>(this)) m_Instance.Set(GetEngine(), nullptr);
  }

 protected:
  static inline EngineHandle<T> m_Instance;
};

}  // namespace reef
