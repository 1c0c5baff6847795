/*
 * Turns UTF-8 text into positioned glyph quads in one pass, then shifts whole lines for alignment.
 * Each code point picks a face, fetches its cell from the glyph atlas and advances the pen; the
 * line records keep where each line's quads begin, so alignment can find them once the widest line
 * is known. Plain and outline quads are indexed separately because their counts may differ.
 */
#include "engine/widgets/UITextLayout.h"

#include <algorithm>

#include "engine/widgets/UIGlyphAtlas.h"
#include "engine/widgets/WidgetSystem.h"

namespace engine {

namespace {

// Decodes one code point; invalid sequences give U+FFFD and advance one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The lead byte's high bits give the length: 0xE2 >> 4 is 14, so 3 bytes. A stray continuation
  // byte matches no case and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits; each further byte adds six. For C3 A9: 3 << 6 | 0x29 =
  // 0xE9, "é".
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  i += n;
  return cp;
}

bool Provides(TTF_Font* f, char32_t cp) { return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0; }

}  // namespace

void UITextLayout::Build(WidgetSystem& widgets, std::string_view text, int pixelSize, UITextAlign align, int outline) {
  quads_.clear();
  outlineQuads_.clear();
  lines_.clear();
  width_ = height_ = 0;
  firstPage_ = 0;
  lastPage_ = -1;
  if (text.empty()) return;
  UIFonts::Faces f = widgets.Fonts().At(pixelSize);
  if (!f.primary) return;
  UIFonts::Faces fo = outline > 0 ? widgets.Fonts().At(pixelSize, outline) : UIFonts::Faces{};
  UIGlyphAtlas& atlas = widgets.Glyphs();
  // SDL_ttf reports the descent as a negative number, hence the sign change. Taking the larger
  // value of both faces gives every line the same height, whichever face its glyphs use.
  int ascent = TTF_FontAscent(f.primary), descent = -TTF_FontDescent(f.primary);
  if (f.fallback) {
    ascent = std::max(ascent, TTF_FontAscent(f.fallback));
    descent = std::max(descent, -TTF_FontDescent(f.fallback));
  }
  const int lineHeight = ascent + descent;

  lines_.push_back({0, 0, 0});
  int pen = 0, lineTop = 0;
  TTF_Font* previousFont = nullptr;
  char32_t previous = 0;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = NextCodePoint(text, i);
    if (cp == U'\n') {
      lines_.back().width = pen;
      lines_.push_back({quads_.size(), outlineQuads_.size(), 0});
      pen = 0;
      lineTop += lineHeight;
      previousFont = nullptr;
      continue;
    }
    if (cp == U'\r') continue;
    // The main font is also used when neither face has the glyph, so font is not null even without
    // a fallback.
    const bool primary = Provides(f.primary, cp) || !Provides(f.fallback, cp);
    TTF_Font* font = primary ? f.primary : f.fallback;
    // Kerning pairs exist only within one face; a line break resets previousFont, so no pair spans
    // two lines.
    if (font == previousFont)
      pen += TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(previous), static_cast<Uint32>(cp));
    const UIGlyphAtlas::Glyph& g = atlas.Get(font, primary ? 0 : 1, pixelSize, cp);
    const float x = static_cast<float>(pen + g.offsetX);
    // Puts both faces on one baseline: with a line ascent of 20, a face of ascent 16 starts 4
    // pixels lower.
    const float y = static_cast<float>(lineTop + ascent - TTF_FontAscent(font));
    auto add = [&](std::vector<UIGlyphQuad>& out, const UIGlyphAtlas::Glyph& glyph, float gx, float gy) {
      if (glyph.page < 0) return;
      out.push_back({glyph.page, Rect{gx, gy, static_cast<float>(glyph.rect.w), static_cast<float>(glyph.rect.h)},
                     atlas.UV(glyph)});
      if (lastPage_ < 0) firstPage_ = lastPage_ = glyph.page;
      firstPage_ = std::min(firstPage_, glyph.page);
      lastPage_ = std::max(lastPage_, glyph.page);
    };
    add(quads_, g, x, y);
    if (outline > 0 && g.page >= 0) {  // nothing to outline on a space
      // The outlined cell reaches `outline` pixels further on every side.
      TTF_Font* outlined = primary ? fo.primary : fo.fallback;
      // The second argument keeps faces and outline widths apart: plain glyphs use 0 and 1, an
      // outline of 2 uses 4 and 5.
      const UIGlyphAtlas::Glyph& og = atlas.Get(outlined, (primary ? 0 : 1) + 2 * outline, pixelSize, cp);
      const float o = static_cast<float>(outline);
      add(outlineQuads_, og, static_cast<float>(pen + og.offsetX) - o, y - o);
    }
    pen += g.advance;
    previousFont = font;
    previous = cp;
  }
  lines_.back().width = pen;

  // Non-empty text is at least one pixel wide, even if it holds only line breaks.
  width_ = 1;
  for (const Line& l : lines_) width_ = std::max(width_, l.width);
  height_ = lineHeight * static_cast<int>(lines_.size());
  if (align == UITextAlign::Left) return;
  for (size_t li = 0; li < lines_.size(); ++li) {
    // With a widest line of 100, a line of 60 moves by 20 when centred and 40 when right-aligned.
    // Integer division keeps the shift on whole pixels.
    const int shift = align == UITextAlign::Center ? (width_ - lines_[li].width) / 2 : width_ - lines_[li].width;
    const size_t end = li + 1 < lines_.size() ? lines_[li + 1].first : quads_.size();
    for (size_t q = lines_[li].first; q < end; ++q) quads_[q].rect.x += static_cast<float>(shift);
    const size_t endOutline = li + 1 < lines_.size() ? lines_[li + 1].firstOutline : outlineQuads_.size();
    for (size_t q = lines_[li].firstOutline; q < endOutline; ++q) outlineQuads_[q].rect.x += static_cast<float>(shift);
  }
}

}  // namespace engine
