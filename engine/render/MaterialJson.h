#pragma once
// A renderer's material texture in templates. Textures are generated from a description, and
// one description gives one shared texture while anything uses it:
//   "texture": { "generate": "caustics", "size": 128, "base": [r, g, b], "light": [r, g, b], "seed": 7 }
//   "texture": { "generate": "softDot", "size": 32 }
//   "textureOffset": [u, v], "textureScale": [u, v]
// MeshRenderer's registration adds these fields with DescribeMaterialTexture.
#include <nlohmann/json.hpp>

#include <memory>

#include "engine/asset/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

// The texture of a description (null: none). Throws FieldError for a bad description.
std::shared_ptr<Texture> TextureFromJson(const nlohmann::json& j);
// The description a texture was made from (null for none); throws FieldError for a texture that
// was not made from a description.
nlohmann::json TextureToJson(const std::shared_ptr<Texture>& texture);

template <typename C>
void DescribeMaterialTexture(ComponentFields<C>& t) {
  t.Property(
      "texture", [](const C& c) { return TextureToJson(c.GetMaterial().mainTexture); },
      [](C& c, const nlohmann::json& j) { c.GetMaterial().mainTexture = TextureFromJson(j); });
  t.Property(
      "textureOffset", [](const C& c) { return c.GetMaterial().mainTextureOffset; },
      [](C& c, const Vector2& v) { c.GetMaterial().mainTextureOffset = v; });
  t.Property(
      "textureScale", [](const C& c) { return c.GetMaterial().mainTextureScale; },
      [](C& c, const Vector2& v) { c.GetMaterial().mainTextureScale = v; });
}

}  // namespace engine
