#pragma once
// UISprite: a widget that draws a sprite of the interface atlas by name: simple (stretched),
// sliced (nine-patch with the sprite's insets) or filled (horizontal, vertical or radial 360, by
// its fill amount; the revive ring and progress bars use it).
#include <string>

#include "engine/widgets/SpriteGeometry.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

struct UISpriteData;

enum class UISpriteType { Simple, Sliced, Filled };

class UISprite : public UIWidget {
  ENGINE_COMPONENT(UISprite)
 public:
  const std::string& SpriteName() const { return spriteName_; }
  // Unknown names draw nothing (with a development warning once per name change).
  void SetSpriteName(std::string name);
  UISpriteType Type() const { return type_; }
  void SetType(UISpriteType t) { type_ = t; }
  UIFillDirection FillDirection() const { return fillDirection_; }
  void SetFillDirection(UIFillDirection d) { fillDirection_ = d; }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }
  bool Invert() const { return invert_; }
  void SetInvert(bool invert) { invert_ = invert; }

  const UISpriteData* Sprite() const;
  // Sets the size to the sprite's size in pixels.
  void MakePixelPerfect();

  // The triangles of the sprite for its last layout (interface units).
  void BuildMesh(UIMesh& out) const;
  void Fill(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip) override;

 private:
  std::string spriteName_;
  UISpriteType type_ = UISpriteType::Simple;
  UIFillDirection fillDirection_ = UIFillDirection::Radial360;
  float fillAmount_ = 1;
  bool invert_ = false;
  mutable const UISpriteData* sprite_ = nullptr;
  mutable bool resolved_ = false;
};

}  // namespace engine
