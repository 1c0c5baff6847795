/*
 * Maps property names onto the material's plain fields: each accessor first passes its name
 * through one shared check, so an unknown name leaves the fields alone when setting and gives a
 * neutral value when reading.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
bool Is(std::string_view property, std::string_view expected) {
  if (property == expected) return true;
  Log::DevWarning("material: no property {} (expected {})", property, expected);
  return false;
}
}  // namespace

void Material::SetColor(std::string_view property, Color c) {
  if (Is(property, "_Color")) color = c;
}
Color Material::GetColor(std::string_view property) const {
  return Is(property, "_Color") ? color : Color::White();
}
void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
  if (Is(property, "_MainTex")) mainTextureOffset = offset;
}
Vector2 Material::GetTextureOffset(std::string_view property) const {
  // An unknown name reads as a default Vector2, the value a new material's offset starts with.
  return Is(property, "_MainTex") ? mainTextureOffset : Vector2{};
}
void Material::SetTextureScale(std::string_view property, Vector2 scale) {
  if (Is(property, "_MainTex")) mainTextureScale = scale;
}
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
  // The material shares ownership of the texture; passing null removes it.
  if (Is(property, "_MainTex")) mainTexture = std::move(texture);
}

}  // namespace engine
