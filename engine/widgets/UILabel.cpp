/*
 * Turns a string into glyph quads and hands them to the draw batch. PrepareLayout rebuilds the
 * quads when the text, alignment, pixel size or outline width has changed, and measures the text;
 * Fill then places the stored quads in the widget's rectangle and passes them to Emit, which adds
 * them page by page. Fill relies on the measurement and quads left by PrepareLayout, so a layout
 * has to come first in each change.
 */
#include "engine/widgets/UILabel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/widgets/SpriteGeometry.h"
#include "engine/widgets/UIDraw.h"
#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/WidgetFields.h"
#include "engine/widgets/WidgetSystem.h"

namespace engine {

// Copies settings only. The copy starts with dirty_ true and an empty layout, so its first
// PrepareLayout builds its own quads.
UILabel::UILabel(const UILabel& o)
    : UIWidget(o),
      text_(o.text_),
      fontSize_(o.fontSize_),
      alignment_(o.alignment_),
      overflow_(o.overflow_),
      effect_(o.effect_),
      effectColor_(o.effectColor_),
      effectDistance_(o.effectDistance_) {}

void UILabel::SetText(std::string_view text) {
  // Setting the same text every frame costs one comparison and keeps the layout.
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
  // The text is rasterised at the size it is drawn: the root's scale times the label's own world
  // scale once that has held for a few layouts. A scale that keeps changing (a tween) keeps the
  // last steady size and is resampled, so it costs no rasterising and fills no atlas.
  const Vector2 k = WorldScale();
  // Only a uniform, positive scale can become the steady one. A new scale resets the count on its
  // first layout and is adopted on the eighth repeat after that; the count then stays at the
  // limit.
  if (k.x == k.y && k.x > 0 && k == lastScale_) {
    if (heldLayouts_ < kSteadyLayouts && ++heldLayouts_ == kSteadyLayouts) steadyScale_ = k.x;
  } else {
    heldLayouts_ = 0;
  }
  lastScale_ = k;
  // With a root scale of 1.5, a steady scale of 1 and font size 24, the text is built at 36
  // pixels.
  const float drawn = (target.scale > 0 ? target.scale : 1) * steadyScale_;
  int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * drawn)));
  // An outline is rasterised with the glyphs (one pass when drawn), its width in whole pixels.
  int outline = effect_ == UILabelEffect::Outline
                    ? std::max(1, static_cast<int>(std::lround(effectDistance_.x * drawn)))
                    : 0;
  if (dirty_ || pixelSize != pixelSize_ || outline != outline_) {
    dirty_ = false;
    pixelSize_ = pixelSize;
    outline_ = outline;
    layout_.Build(GetEngine().Widgets(), text_, pixelSize, alignment_, outline);
    ++renderCount_;
  }
  // The drawn scale can change without changing the rounded pixel size: from 1 to 1.01, size 24
  // stays 24. The layout is kept then, but its size in units must still be measured again.
  if (drawn != renderScale_ || renderCount_ > printedCount_) {
    renderScale_ = drawn;
    printedCount_ = renderCount_;
    printed_ = {static_cast<float>(layout_.Width()) / renderScale_, static_cast<float>(layout_.Height()) / renderScale_};
  }
  // UIRoot reads size_ right after this call, so the new size counts in the same layout pass.
  if (overflow_ == UILabelOverflow::ResizeFreely) size_ = printed_;
}

void UILabel::Fill(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip) {
  // Returning on an empty layout also keeps the divisions by its width and height below from being
  // reached.
  if (layout_.Quads().empty() || !target.renderer) return;
  const Rect& r = WorldRect();
  Vector2 k = WorldScale();
  float w = printed_.x * k.x, h = printed_.y * k.y;
  if (overflow_ == UILabelOverflow::ShrinkContent && w > 0 && h > 0) {
    // One factor for both axes keeps the proportions, and the cap of 1 prevents enlarging. Text of
    // 200 × 40 in a 100 × 30 rectangle gets 0.5 and becomes 100 × 20.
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
  // Interface units per layout pixel. A 180-pixel layout printed 120 units wide gives 0.667, which
  // at a root scale of 1.5 is exactly one output pixel.
  const Vector2 scale{w / static_cast<float>(layout_.Width()), h / static_cast<float>(layout_.Height())};
  // Interface y grows upwards, so the top-left corner lies at y + h.
  const Vector2 origin{x, y + h};
  Color color = DrawColor();
  if (effect_ == UILabelEffect::Outline) {
    Color ec = effectColor_;
    ec.a *= color.a;
    // Drawn before the glyphs so that they cover it; its alpha follows the label's fade.
    Emit(batch, target, clip, layout_.OutlineQuads(), origin, scale, ec);
  } else if (effect_ == UILabelEffect::Shadow) {
    Color ec = effectColor_;
    ec.a *= color.a;
    Emit(batch, target, clip, layout_.Quads(), {origin.x + effectDistance_.x, origin.y - effectDistance_.y}, scale, ec);
  }
  Emit(batch, target, clip, layout_.Quads(), origin, scale, color);
}

void UILabel::Emit(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip,
                   const std::vector<UIGlyphQuad>& quads, Vector2 origin, Vector2 scale, Color color) const {
  // Shared by all labels to reuse its memory, so two Emit calls must not overlap.
  static UIMesh mesh;
  const Rect& r = WorldRect();
  const bool clamp = overflow_ == UILabelOverflow::ClampContent;
  // A batch entry takes one texture, so each atlas page gets a pass of its own.
  for (int page = layout_.FirstPage(); page <= layout_.LastPage(); ++page) {
    mesh.Clear();
    for (const UIGlyphQuad& q : quads) {
      if (q.page != page) continue;
      // Quad y runs down from the top of the text. With origin.y 100, scale 0.5 and a quad at y 4
      // of height 20, the bottom edge is 88 and the top 98.
      Rect g{origin.x + q.rect.x * scale.x, origin.y - (q.rect.y + q.rect.height) * scale.y, q.rect.width * scale.x,
             q.rect.height * scale.y};
      UVRect uv = q.uv;
      if (clamp) {
        float x0 = std::max(g.x, r.x), y0 = std::max(g.y, r.y);
        float x1 = std::min(g.x + g.width, r.x + r.width), y1 = std::min(g.y + g.height, r.y + r.height);
        if (x1 <= x0 || y1 <= y0) continue;
        // The texture coordinates are cut along with the rectangle; otherwise a whole glyph would
        // be squeezed into the part that remains.
        Vector2 a = SpriteGeometry::UVAt(g, uv, {x0, y0}), b = SpriteGeometry::UVAt(g, uv, {x1, y1});
        uv = {a.x, b.y, b.x, a.y};
        g = {x0, y0, x1 - x0, y1 - y0};
      }
      SpriteGeometry::Simple(mesh, g, uv);
    }
    if (mesh.indices.empty()) continue;
    UIGlyphAtlas& glyphs = GetEngine().Widgets().Glyphs();
    if (SDL_Texture* texture = glyphs.Texture(page, target)) {
      const SoftwareRaster::Image image = glyphs.Image(page);
      batch.Add(texture, target.pixels ? &image : nullptr, clip, mesh.vertices, mesh.indices, color);
    }
  }
}

// Text, font size and alignment go through their setters, so a loaded value marks the layout
// dirty.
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
