#pragma once
// UIFonts: the label fonts (SDL_ttf), opened per pixel size on first use and kept: the main font
// (setting "ui.font", DejaVu Sans) and the fallback for glyphs it lacks, such as Korean, Japanese
// and Chinese (setting "ui.fontFallback", WenQuanYi Micro Hei). Renders text in white, glyph by
// glyph from whichever font has it, with lines aligned left, centred or right.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>

namespace engine {

enum class UITextAlign { Left, Center, Right };

class UIFonts {
 public:
  static UIFonts& Get();
  UIFonts(const UIFonts&) = delete;
  UIFonts& operator=(const UIFonts&) = delete;
  ~UIFonts();

  struct Faces {
    TTF_Font* primary = nullptr;
    TTF_Font* fallback = nullptr;
  };
  // The fonts at a pixel size; primary is nullptr when no font could be opened.
  Faces At(int pixelSize);

  // A new RGBA surface with the text in white (caller frees it), or nullptr for an empty text or
  // without fonts. '\n' starts a new line; invalid UTF-8 shows as U+FFFD.
  SDL_Surface* Render(std::string_view text, int pixelSize, UITextAlign align);

 private:
  UIFonts();
  bool ready_ = false;
  bool warned_ = false;
  std::string primaryPath_, fallbackPath_;
  std::map<int, Faces> faces_;
};

}  // namespace engine
