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

void MeshRenderer::SetShape(const Shape& shape) {
  shape_ = shape;
  mesh_ = BuildMesh(shape);
}

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Registry(); }

}  // namespace engine

#include "engine/asset/ComponentRegistry.h"

namespace engine {

// Shapes in templates: {"kind": "ellipsoid", "size": [x, y, z], "segments": 8, "rings": 4,
// "angle": 180, "uvScale": [u, v], "color": [r, g, b], "offset": [...], "rotation": [...],
// "parts": [shape, ...]}; every key but "kind" may be left out.
void from_json(const nlohmann::json& j, Shape& s) {
  if (!j.is_object()) throw FieldError("a shape is an object, got " + j.dump());
  s = Shape{};
  std::string kind = j.value("kind", std::string("box"));
  if (!ParseShapeKind(kind, s.kind)) throw FieldError("no shape kind '" + kind + "'");
  if (j.contains("size")) s.size = j["size"].get<Vector3>();
  if (j.contains("segments")) s.segments = j["segments"].get<int>();
  if (j.contains("rings")) s.rings = j["rings"].get<int>();
  if (j.contains("angle")) s.angle = j["angle"].get<float>();
  if (j.contains("uvScale")) s.uvScale = j["uvScale"].get<Vector2>();
  if (j.contains("color")) s.color = j["color"].get<Color>();
  if (j.contains("offset")) s.offset = j["offset"].get<Vector3>();
  if (j.contains("rotation")) s.rotation = j["rotation"].get<Vector3>();
  if (j.contains("parts"))
    for (const auto& part : j["parts"]) s.parts.push_back(part.get<Shape>());
}

void to_json(nlohmann::json& j, const Shape& s) {
  static const char* names[] = {"ellipsoid", "box", "cone", "cylinder", "fan", "plane", "composite"};
  j = {{"kind", names[static_cast<int>(s.kind)]}, {"size", s.size}, {"segments", s.segments},
       {"rings", s.rings}, {"angle", s.angle}, {"uvScale", s.uvScale}, {"color", s.color},
       {"offset", s.offset}, {"rotation", s.rotation}};
  if (!s.parts.empty()) j["parts"] = s.parts;
}

ENGINE_REGISTER_COMPONENT(MeshRenderer, t) {
  t.Property("shape", &MeshRenderer::GetShape, &MeshRenderer::SetShape);
  t.Property(
      "color", [](const MeshRenderer& r) { return r.GetMaterial().color; },
      [](MeshRenderer& r, const Color& c) { r.GetMaterial().color = c; });
  t.Property(
      "lit", [](const MeshRenderer& r) { return r.GetMaterial().lit; },
      [](MeshRenderer& r, bool lit) { r.GetMaterial().lit = lit; });
}

}  // namespace engine
