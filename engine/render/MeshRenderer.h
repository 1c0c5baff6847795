#pragma once
// MeshRenderer: draws a mesh at its object's transform with its own material. Meshes are shared
// (one per shape); the material is per renderer, so the game can recolour or scroll one object.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderRegistry;

class MeshRenderer : public Behaviour {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& o) = default;
  ~MeshRenderer() override;
  void OnAttach() override;

  const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
  // Builds the mesh of a shape (kept for copies and templates).
  void SetShape(const Shape& shape);
  const Shape& GetShape() const { return shape_; }

  Material& GetMaterial() { return material_; }
  const Material& GetMaterial() const { return material_; }

  bool IsRendering() const { return mesh_ && IsActiveAndEnabled() && !IsDestroyed(); }


 private:
  RenderRegistry* registry_ = nullptr;  // the engine's, once attached
  std::shared_ptr<const Mesh> mesh_;
  Shape shape_;
  Material material_;
};

}  // namespace engine
