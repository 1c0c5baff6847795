/*
 * Resolves a sprite name against the default atlas on first use and turns the result into
 * triangles. Setting a name only marks it unresolved; the lookup runs when sizing or drawing next
 * asks for the sprite. Drawing builds the mesh from the rectangle and scale of the last layout, so
 * layout has to come first.
 */
#include "engine/widgets/UISprite.h"

#include "engine/core/Log.h"
#include "engine/widgets/UIAtlas.h"
#include "engine/widgets/UIDraw.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

void UISprite::SetSpriteName(std::string name) {
  if (name == spriteName_) return;
  spriteName_ = std::move(name);
  resolved_ = false;
}

const UISpriteData* UISprite::Sprite() const {
  if (!resolved_) {
    // Set before the lookup, so a failed name is remembered too and is not searched for again on
    // each draw.
    resolved_ = true;
    sprite_ = spriteName_.empty() ? nullptr : UIAtlas::Default().Find(spriteName_);
    if (!sprite_ && !spriteName_.empty()) Log::DevWarning("widgets: no sprite '{}'", spriteName_);
  }
  return sprite_;
}

void UISprite::MakePixelPerfect() {
  if (const UISpriteData* s = Sprite()) size_ = {static_cast<float>(s->rect.w), static_cast<float>(s->rect.h)};
}

void UISprite::BuildMesh(UIMesh& out) const {
  // Cleared ahead of the early return: Fill reuses one mesh for all sprites and takes empty
  // indices to mean nothing to draw.
  out.Clear();
  const UISpriteData* s = Sprite();
  if (!s) return;
  UVRect uv = UIAtlas::Default().UV(*s);
  const Rect& r = WorldRect();
  switch (type_) {
    case UISpriteType::Simple:
      SpriteGeometry::Simple(out, r, uv);
      break;
    case UISpriteType::Sliced: {
      float w = uv.u1 - uv.u0, h = uv.v1 - uv.v0;
      float pw = static_cast<float>(s->rect.w), ph = static_cast<float>(s->rect.h);
      UIBorder b = s->border;
      Vector2 k = WorldScale();
      UIBorder world{b.left * k.x, b.bottom * k.y, b.right * k.x, b.top * k.y};
      // Insets as shares of the UV span: 8 of 32 pixels across a span of 0.25 give 0.0625, while
      // at scale 2 the world inset is 16.
      UIBorder tex{b.left / pw * w, b.bottom / ph * h, b.right / pw * w, b.top / ph * h};
      SpriteGeometry::Sliced(out, r, uv, world, tex);
      break;
    }
    case UISpriteType::Filled:
      SpriteGeometry::Filled(out, r, uv, fillDirection_, fillAmount_, invert_);
      break;
  }
}

void UISprite::Fill(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip) {
  static UIMesh mesh;  // drawing is on the main thread only; kept to avoid allocations per frame
  BuildMesh(mesh);
  if (mesh.indices.empty()) return;
  UIAtlas& atlas = UIAtlas::Default();
  SDL_Texture* texture = atlas.Texture(target);
  batch.Add(texture, target.pixels ? &atlas.Image() : nullptr, clip, mesh.vertices, mesh.indices, DrawColor());
}

ENGINE_REGISTER_COMPONENT(UISprite, t) {
  WidgetFields(t);
  t.Property("sprite", &UISprite::SpriteName, &UISprite::SetSpriteName);
  t.Property("type", &UISprite::Type, &UISprite::SetType);
  t.Property("fillDirection", &UISprite::FillDirection, &UISprite::SetFillDirection);
  t.Property("fillAmount", &UISprite::FillAmount, &UISprite::SetFillAmount);
  t.Property("invert", &UISprite::Invert, &UISprite::SetInvert);
}

}  // namespace engine
