#pragma once
// UITextLayout: a text laid out as glyph quads of the glyph atlas, lines split at '\n' and
// aligned left, centred or right, each glyph from the main font or, when only it has the glyph,
// the fallback (Korean, Japanese, Chinese). UILabel keeps one and lays out again only when its
// text or size changes; the quads' storage is kept, so a new text of no more glyphs allocates
// nothing.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/widgets/SpriteGeometry.h"
#include "engine/widgets/UIFonts.h"

namespace engine {

class WidgetSystem;

struct UIGlyphQuad {
  int page;
  Rect rect;  // pixels from the text's top-left corner, y down
  UVRect uv;
};

class UITextLayout {
 public:
  // Lays out `text` at `pixelSize` with the fonts and glyphs of `widgets` (an engine's); empty
  // (0 × 0) for an empty text or without fonts. Invalid UTF-8 shows as U+FFFD. With `outline`
  // pixels, the glyphs' outlines are laid out as well.
  void Build(WidgetSystem& widgets, std::string_view text, int pixelSize, UITextAlign align, int outline = 0);

  const std::vector<UIGlyphQuad>& Quads() const { return quads_; }
  // The outline of each glyph (drawn below the glyphs), when built with an outline.
  const std::vector<UIGlyphQuad>& OutlineQuads() const { return outlineQuads_; }
  // The text's size in pixels: the widest line by the lines' height.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The glyph pages the quads use (an empty range for no quads).
  int FirstPage() const { return firstPage_; }
  int LastPage() const { return lastPage_; }

 private:
  struct Line {
    size_t first;         // index of its first quad
    size_t firstOutline;  // and of its first outline quad
    int width;
  };
  std::vector<UIGlyphQuad> quads_;
  std::vector<UIGlyphQuad> outlineQuads_;
  std::vector<Line> lines_;
  int width_ = 0, height_ = 0;
  int firstPage_ = 0, lastPage_ = -1;
};

}  // namespace engine
