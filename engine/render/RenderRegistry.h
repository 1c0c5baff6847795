#pragma once
// RenderRegistry: what one engine draws and where: its cameras, mesh renderers and particle
// systems in creation order, its lighting and fog, and the render device it draws on. Each engine owns one
// (Engine::Rendering); the components add themselves when attached and leave when deleted.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/SceneLighting.h"

namespace engine {

class Camera;
class Engine;
class MeshRenderer;
class ParticleSystem;
class RenderDevice;
class RenderPipeline;

class RenderRegistry {
 public:
  explicit RenderRegistry(Engine&);
  ~RenderRegistry();
  RenderRegistry(const RenderRegistry&) = delete;
  RenderRegistry& operator=(const RenderRegistry&) = delete;

  // Every camera in creation order (rendering or not).
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  // The first rendering camera tagged "MainCamera", else the first rendering camera.
  Camera* MainCamera() const;
  const std::vector<MeshRenderer*>& MeshRenderers() const { return meshes_; }
  const std::vector<ParticleSystem*>& ParticleSystems() const { return particles_; }

  SceneLighting& Lighting() { return lighting_; }
  const SceneLighting& Lighting() const { return lighting_; }

  // The device the engine draws on (set when the render pipeline is installed), or nullptr
  // once it is gone.
  RenderDevice* Device() const { return lifetime_.expired() ? nullptr : device_; }
  void SetDevice(RenderDevice* device);
  // The installed render pipeline, or nullptr.
  RenderPipeline* Pipeline() const { return pipeline_.get(); }

 private:
  friend class Camera;
  friend class MeshRenderer;
  friend class ParticleSystem;
  friend class RenderPipeline;
  template <typename T>
  static void Remove(std::vector<T*>& list, const T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }

  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> meshes_;
  std::vector<ParticleSystem*> particles_;
  SceneLighting lighting_;
  RenderDevice* device_ = nullptr;
  std::unique_ptr<RenderPipeline> pipeline_;  // made by RenderPipeline::Install
  std::weak_ptr<void> lifetime_;
};

}  // namespace engine
