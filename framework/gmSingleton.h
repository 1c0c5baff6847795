#pragma once
// gmSingleton<T>: gives a component type one well-known instance (`I()`), registered when the
// first T object is created or found / created on demand. Used by the framework, the cameras and
// the ranking client.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace reef {

template <typename T>
class gmSingleton : public engine::Behaviour {
 public:
  gmSingleton() = default;
  gmSingleton(const gmSingleton&) = default;

  // The registered instance; found in the scene or created ("Temp Instance of <T>") when missing.
  static T* I() {
    if (!m_Instance) {
      m_Instance = engine::FindObjectOfType<T>();
      if (!m_Instance && engine::Scene::Active()) {
        // Built inactive and registered before its Awake, so that Init runs once, below.
        engine::GameObject* go = engine::Scene::Active()->CreateObject(
            std::string("Temp Instance of ") + T::StaticTypeName(), nullptr, false);
        m_Instance = go->AddComponent<T>();
        go->SetActive(true);
      }
      if (!m_Instance) {
        engine::Log::Error("Problem during the creation of {}", T::StaticTypeName());
        return nullptr;
      }
      static_cast<gmSingleton<T>*>(m_Instance)->Init();
    }
    return m_Instance;
  }
  static bool HasInstance() { return m_Instance != nullptr; }

  virtual void Init() {}

  void Awake() override {
    if (!m_Instance) {
      m_Instance = static_cast<T*>(this);
      Init();
    }
  }
  void OnApplicationQuit() override { m_Instance = nullptr; }
  void OnDestroy() override {
    if (m_Instance == static_cast<T*>(this)) m_Instance = nullptr;
  }

 protected:
  static inline T* m_Instance = nullptr;
};

}  // namespace reef
