#include "engine/widgets/UILabel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/widgets/SpriteGeometry.h"
#include "engine/widgets/UIDraw.h"
#include "engine/widgets/WidgetFields.h"

namespace engine {

UILabel::UILabel(const UILabel& o)
    : UIWidget(o),
      text_(o.text_),
      fontSize_(o.fontSize_),
      alignment_(o.alignment_),
      overflow_(o.overflow_),
      effect_(o.effect_),
      effectColor_(o.effectColor_),
      effectDistance_(o.effectDistance_) {}

UILabel::~UILabel() { Release(); }

void UILabel::Release() {
  if (texture_ && !textureLife_.expired()) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureRenderer_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
}

void UILabel::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  dirty_ = true;
}

void UILabel::SetFontSize(int size) {
  size = std::max(1, size);
  if (size == fontSize_) return;
  fontSize_ = size;
  dirty_ = true;
}

void UILabel::SetAlignment(UITextAlign a) {
  if (a == alignment_) return;
  alignment_ = a;
  dirty_ = true;
}

void UILabel::PrepareLayout(const UIDrawTarget& target) {
  int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * target.scale)));
  if (dirty_ || pixelSize != pixelSize_) {
    Release();
    dirty_ = false;
    pixelSize_ = pixelSize;
    renderScale_ = target.scale > 0 ? target.scale : 1;
    surface_ = UIFonts::Get().Render(text_, pixelSize, alignment_);
    ++renderCount_;
    printed_ = surface_ ? Vector2{static_cast<float>(surface_->w) / renderScale_,
                                  static_cast<float>(surface_->h) / renderScale_}
                        : Vector2{};
  }
  if (overflow_ == UILabelOverflow::ResizeFreely) size_ = printed_;
}

void UILabel::Fill(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip) {
  if (!surface_ || !target.renderer) return;
  if (!texture_ || textureLife_.expired() || textureRenderer_ != target.renderer) {
    if (texture_ && !textureLife_.expired()) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(target.renderer, surface_);
    textureRenderer_ = target.renderer;
    textureLife_ = target.lifetime;
    if (!texture_) {
      Log::Error("widgets: cannot make a label texture: {}", SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  }
  const Rect& r = WorldRect();
  Vector2 k = WorldScale();
  float w = printed_.x * k.x, h = printed_.y * k.y;
  if (overflow_ == UILabelOverflow::ShrinkContent && w > 0 && h > 0) {
    float f = std::min({1.0f, r.width / w, r.height / h});
    w *= f;
    h *= f;
  }
  float x = alignment_ == UITextAlign::Left ? r.x : alignment_ == UITextAlign::Center ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
  float y = r.y + (r.height - h) * 0.5f;
  // Snap to whole output pixels so the text stays sharp.
  float s = target.scale > 0 ? target.scale : 1;
  x = std::round(x * s) / s;
  y = std::round(y * s) / s;
  Rect quad{x, y, w, h};
  UVRect uv{};
  if (overflow_ == UILabelOverflow::ClampContent) {
    float x0 = std::max(quad.x, r.x), y0 = std::max(quad.y, r.y);
    float x1 = std::min(quad.x + quad.width, r.x + r.width), y1 = std::min(quad.y + quad.height, r.y + r.height);
    if (x1 <= x0 || y1 <= y0) return;
    Vector2 a = SpriteGeometry::UVAt(quad, uv, {x0, y0}), b = SpriteGeometry::UVAt(quad, uv, {x1, y1});
    uv = {a.x, b.y, b.x, a.y};
    quad = {x0, y0, x1 - x0, y1 - y0};
  }
  static UIMesh mesh;
  Color color = DrawColor();
  if (effect_ != UILabelEffect::None) {
    Color ec = effectColor_;
    ec.a *= color.a;
    static const Vector2 kOutline[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    static const Vector2 kShadow[1] = {{1, -1}};
    const Vector2* dirs = effect_ == UILabelEffect::Outline ? kOutline : kShadow;
    int n = effect_ == UILabelEffect::Outline ? 8 : 1;
    for (int i = 0; i < n; ++i) {
      mesh.Clear();
      Rect q = quad;
      q.x += dirs[i].x * effectDistance_.x;
      q.y += dirs[i].y * effectDistance_.y;
      SpriteGeometry::Simple(mesh, q, uv);
      batch.Add(texture_, clip, mesh.vertices, mesh.indices, ec);
    }
  }
  mesh.Clear();
  SpriteGeometry::Simple(mesh, quad, uv);
  batch.Add(texture_, clip, mesh.vertices, mesh.indices, color);
}

ENGINE_REGISTER_COMPONENT(UILabel, t) {
  WidgetFields(t);
  t.Property("text", &UILabel::Text, [](UILabel& l, const std::string& s) { l.SetText(s); });
  t.Property("fontSize", &UILabel::FontSize, &UILabel::SetFontSize);
  t.Property("alignment", &UILabel::Alignment, &UILabel::SetAlignment);
  t.Property("overflow", &UILabel::Overflow, &UILabel::SetOverflow);
  t.Property("effect", &UILabel::Effect, &UILabel::SetEffect);
  t.Property("effectColor", &UILabel::EffectColor, &UILabel::SetEffectColor);
  t.Property("effectDistance", &UILabel::EffectDistance, &UILabel::SetEffectDistance);
}

}  // namespace engine
