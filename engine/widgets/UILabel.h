#pragma once
// UILabel: a widget that shows UTF-8 text (lines split at '\n') in the label fonts, coloured,
// aligned left, centred or right, with an optional shadow or outline. Overflow: shrink the text
// to fit the rectangle, clamp it to the rectangle, or resize the rectangle to the text. The text
// is laid out as quads of the shared glyph atlas when the text or the size changes and drawn from
// them, so a label whose text changes every frame allocates nothing once its glyphs are in. The
// glyphs are rasterised at the size they are drawn (root and world scale) once the world scale
// holds still, and drawn 1:1 on whole pixels; a scale being tweened is resampled meanwhile.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "engine/widgets/UIFonts.h"
#include "engine/widgets/UITextLayout.h"
#include "engine/widgets/UIWidget.h"

namespace engine {

enum class UILabelOverflow { ShrinkContent, ClampContent, ResizeFreely };
enum class UILabelEffect { None, Shadow, Outline };

class UILabel : public UIWidget {
  ENGINE_COMPONENT(UILabel)
 public:
  UILabel() = default;
  UILabel(const UILabel& o);

  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);
  // Font size in interface units (pixels at the reference resolution).
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  UITextAlign Alignment() const { return alignment_; }
  void SetAlignment(UITextAlign a);
  UILabelOverflow Overflow() const { return overflow_; }
  void SetOverflow(UILabelOverflow o) { overflow_ = o; }
  UILabelEffect Effect() const { return effect_; }
  void SetEffect(UILabelEffect e) { effect_ = e; }
  Color EffectColor() const { return effectColor_; }
  void SetEffectColor(Color c) { effectColor_ = c; }
  Vector2 EffectDistance() const { return effectDistance_; }
  void SetEffectDistance(Vector2 d) { effectDistance_ = d; }

  // The text's size in interface units at the last layout (0 × 0 before it).
  Vector2 PrintedSize() const { return printed_; }
  // How many times the text was laid out (it is kept between changes).
  int RenderCount() const { return renderCount_; }
  const UITextLayout& Layout() const { return layout_; }

  void PrepareLayout(const UIDrawTarget& target) override;
  void Fill(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip) override;

 private:
  // Adds the glyph quads with their top-left corner at `origin`, scaled by `scale` (interface
  // units per pixel of the layout).
  void Emit(UIBatch& batch, const UIDrawTarget& target, const SDL_Rect* clip, const std::vector<UIGlyphQuad>& quads,
            Vector2 origin, Vector2 scale, Color color) const;
  std::string text_;
  int fontSize_ = 24;
  UITextAlign alignment_ = UITextAlign::Center;
  UILabelOverflow overflow_ = UILabelOverflow::ShrinkContent;
  UILabelEffect effect_ = UILabelEffect::None;
  Color effectColor_ = Color::Black();
  Vector2 effectDistance_{1.5f, 1.5f};

  // Layouts a world scale must hold before the text is rasterised at it.
  static constexpr int kSteadyLayouts = 8;

  bool dirty_ = true;
  int pixelSize_ = 0;
  int outline_ = 0;       // outline pixels of the last layout
  float renderScale_ = 1;  // output pixels per unit of the label's own the layout is made for
  int printedCount_ = 0;   // the layout printed_ was measured on
  float steadyScale_ = 1;  // the world scale the text is rasterised at
  Vector2 lastScale_{1, 1};
  int heldLayouts_ = 0;  // layouts lastScale_ has held
  Vector2 printed_{};
  UITextLayout layout_;
  int renderCount_ = 0;
};

}  // namespace engine
