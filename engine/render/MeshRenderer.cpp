/*
 * Keeps mesh renderers listed in their engine's render registry and maps their shape and material
 * to template fields. A template's "shape" is parsed by from_json and handed to SetShape, which
 * builds the mesh; to_json writes the stored description back. The material fields are read and
 * written directly on the renderer's material.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
  // OnAttach put this pointer in the list, so it has to leave before the object is gone; without a
  // registry there is no entry to remove.
  if (registry_) RenderRegistry::Remove(registry_->meshes_, this);
}

void MeshRenderer::OnAttach() {
  registry_ = &GetEngine().Rendering();
  registry_->meshes_.push_back(this);
}

// Keeps the description beside the mesh because the mesh cannot be turned back into a shape. Each
// call builds the whole mesh anew.
void MeshRenderer::SetShape(const Shape& shape) {
  shape_ = shape;
  mesh_ = BuildMesh(shape);
}

}  // namespace engine

#include "engine/asset/ComponentRegistry.h"
#include "engine/render/MaterialJson.h"

namespace engine {

// Shapes in templates: {"kind": "ellipsoid", "size": [x, y, z], "segments": 8, "rings": 4,
// "angle": 180, "capped": true, "uvScale": [u, v], "color": [r, g, b], "offset": [...], "rotation": [...],
// "parts": [shape, ...]}; every key but "kind" may be left out.
void from_json(const nlohmann::json& j, Shape& s) {
  if (!j.is_object()) throw FieldError("a shape is an object, got " + j.dump());
  // Starts from the defaults so that keys left out do not keep values `s` held before.
  s = Shape{};
  // A missing kind reads as a box, while an unknown name is an error.
  std::string kind = j.value("kind", std::string("box"));
  if (!ParseShapeKind(kind, s.kind)) throw FieldError("no shape kind '" + kind + "'");
  if (j.contains("size")) s.size = j["size"].get<Vector3>();
  if (j.contains("segments")) s.segments = j["segments"].get<int>();
  if (j.contains("rings")) s.rings = j["rings"].get<int>();
  if (j.contains("angle")) s.angle = j["angle"].get<float>();
  if (j.contains("capped")) s.capped = j["capped"].get<bool>();
  if (j.contains("uvScale")) s.uvScale = j["uvScale"].get<Vector2>();
  if (j.contains("color")) s.color = j["color"].get<Color>();
  if (j.contains("offset")) s.offset = j["offset"].get<Vector3>();
  if (j.contains("rotation")) s.rotation = j["rotation"].get<Vector3>();
  // Each part comes back through this function, so composites can nest, and a bad part fails the
  // whole shape.
  if (j.contains("parts"))
    for (const auto& part : j["parts"]) s.parts.push_back(part.get<Shape>());
}

void to_json(nlohmann::json& j, const Shape& s) {
  // Indexed by the enum's value, so the order must match ShapeKind (Cone is 2, "cone"); a new kind
  // needs its name here and in ParseShapeKind.
  static const char* names[] = {"ellipsoid", "box", "cone", "cylinder", "fan", "plane", "composite"};
  j = {{"kind", names[static_cast<int>(s.kind)]}, {"size", s.size}, {"segments", s.segments},
       {"rings", s.rings}, {"angle", s.angle}, {"uvScale", s.uvScale}, {"color", s.color},
       {"offset", s.offset}, {"rotation", s.rotation}, {"capped", s.capped}};
  // Leaving out an empty list loses nothing, since reading without the key gives no parts.
  if (!s.parts.empty()) j["parts"] = s.parts;
}

ENGINE_REGISTER_COMPONENT(MeshRenderer, t) {
  // Goes through SetShape so that the mesh is rebuilt with the description; the material fields
  // below need no such step.
  t.Property("shape", &MeshRenderer::GetShape, &MeshRenderer::SetShape);
  t.Property(
      "color", [](const MeshRenderer& r) { return r.GetMaterial().color; },
      [](MeshRenderer& r, const Color& c) { r.GetMaterial().color = c; });
  t.Property(
      "lit", [](const MeshRenderer& r) { return r.GetMaterial().lit; },
      [](MeshRenderer& r, bool lit) { r.GetMaterial().lit = lit; });
  t.Property(
      "emission", [](const MeshRenderer& r) { return r.GetMaterial().emission; },
      [](MeshRenderer& r, float e) { r.GetMaterial().emission = e; });
  t.Property(
      "sceneTint", [](const MeshRenderer& r) { return r.GetMaterial().sceneTint; },
      [](MeshRenderer& r, float v) { r.GetMaterial().sceneTint = v; });
  t.Property(
      "fogAmount", [](const MeshRenderer& r) { return r.GetMaterial().fogAmount; },
      [](MeshRenderer& r, float f) { r.GetMaterial().fogAmount = f; });
  t.Property(
      "depthOffset", [](const MeshRenderer& r) { return r.GetMaterial().depthOffset; },
      [](MeshRenderer& r, float d) { r.GetMaterial().depthOffset = d; });
  t.Property(
      "outlineWidth", [](const MeshRenderer& r) { return r.GetMaterial().outlineWidth; },
      [](MeshRenderer& r, float w) { r.GetMaterial().outlineWidth = w; });
  t.Property(
      "outlineColor", [](const MeshRenderer& r) { return r.GetMaterial().outlineColor; },
      [](MeshRenderer& r, const Color& c) { r.GetMaterial().outlineColor = c; });
  DescribeMaterialTexture(t);
}

}  // namespace engine
