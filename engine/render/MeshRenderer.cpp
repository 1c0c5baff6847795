#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<MeshRenderer*>& Registry() {
  static std::vector<MeshRenderer*> renderers;
  return renderers;
}
}  // namespace

MeshRenderer::~MeshRenderer() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void MeshRenderer::OnAttach() { Registry().push_back(this); }

void MeshRenderer::SetShape(const Shape& shape) { mesh_ = BuildMesh(shape); }

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry(); }

}  // namespace engine
