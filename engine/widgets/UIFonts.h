#pragma once
// UIFonts: an engine's label fonts (SDL_ttf; WidgetSystem::Fonts), opened per pixel size on
// first use and kept while the engine lives: the main font
// (setting "ui.font", DejaVu Sans) and the fallback for glyphs it lacks, such as Korean, Japanese
// and Chinese (setting "ui.fontFallback", WenQuanYi Micro Hei). Labels draw their glyphs from the
// glyph atlas (UIGlyphAtlas), laid out by UITextLayout.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>

#include "engine/render/FontFile.h"

namespace engine {

enum class UITextAlign { Left, Center, Right };

class UIFonts {
 public:
  UIFonts();
  UIFonts(const UIFonts&) = delete;
  UIFonts& operator=(const UIFonts&) = delete;
  ~UIFonts();

  struct Faces {
    TTF_Font* primary = nullptr;
    TTF_Font* fallback = nullptr;
  };
  // The fonts at a pixel size, drawn with an outline of `outline` pixels (0: none; at most 16);
  // primary is nullptr when no font could be opened.
  Faces At(int pixelSize, int outline = 0);

 private:
  bool ready_ = false;
  bool warned_ = false;
  std::string primaryPath_, fallbackPath_;
  FontFile primaryFile_, fallbackFile_;  // read on first use, kept while faces are open
  bool filesRead_ = false;
  std::map<int, Faces> faces_;  // by pixel size and outline
};

}  // namespace engine
