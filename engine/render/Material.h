#pragma once
// Material: how a MeshRenderer colours its mesh. A colour ("_Color") multiplies the vertex
// colours; an optional texture ("_MainTex") repeats with its own offset and scale. The game sets
// these by property name, as its templates and scripts do; each renderer owns its material.
#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
 public:
  Color color = Color::White();
  std::shared_ptr<Texture> mainTexture;
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale{1, 1};
  bool lit = true;  // false: the light and ambient are ignored (full colour)
  // How much of its own colour a lit surface shows whatever the light falling on it (0..1): the
  // rest follows the light and ambient. Lifts a surface's shaded side so it reads as light.
  float emission = 0;
  // How much the scene's tint (SceneLighting::tint) applies to it (0..1): its own colours are
  // blended towards the tint's colour by this times the tint's alpha, before the light.
  float sceneTint = 0;
  // Added to the view depth its triangles are sorted by: negative draws the surface over what
  // lies at about the same depth (a shadow or a decal over the ground it lies on).
  float depthOffset = 0;
  // How much of the scene's fog veils it (0..1): below 1 it keeps more of its own colour in the
  // distance and stands out from the water.
  float fogAmount = 1;
  // A rim of this width (world units) and colour around the silhouette (0: none).
  float outlineWidth = 0;
  Color outlineColor{0, 0, 0, 1};

  // "_Color" only; another name logs a development warning and does nothing (or reads white).
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  // "_MainTex" only.
  void SetTextureOffset(std::string_view property, Vector2 offset);
  Vector2 GetTextureOffset(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vector2 scale);
  void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);

  bool Transparent() const { return color.a < 0.999f; }
};

}  // namespace engine
