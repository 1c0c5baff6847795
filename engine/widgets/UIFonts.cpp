#include "engine/widgets/UIFonts.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Decodes one code point; invalid sequences give U+FFFD and advance one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    ++i;
    return 0xFFFD;
  }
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

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool Provides(TTF_Font* f, char32_t cp) { return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0; }

}  // namespace

UIFonts::UIFonts() {
  primaryPath_ = Settings::Get().String("ui.font", kDefaultFont);
  fallbackPath_ = Settings::Get().String("ui.fontFallback", kDefaultFallback);
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("widgets: the font library does not start: {}", TTF_GetError());
    return;
  }
  ready_ = true;
}

UIFonts::~UIFonts() {
  for (auto& [size, f] : faces_) {
    if (f.primary) TTF_CloseFont(f.primary);
    if (f.fallback) TTF_CloseFont(f.fallback);
  }
  if (ready_) TTF_Quit();
}

UIFonts& UIFonts::Get() {
  static UIFonts fonts;
  return fonts;
}

UIFonts::Faces UIFonts::At(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto it = faces_.find(pixelSize);
  if (it != faces_.end()) return it->second;
  Faces f;
  if (ready_) {
    f.primary = TTF_OpenFont(primaryPath_.c_str(), pixelSize);
    f.fallback = TTF_OpenFontIndex(fallbackPath_.c_str(), pixelSize, 0);
    if (!f.primary && f.fallback) std::swap(f.primary, f.fallback);
    if ((!f.primary || !f.fallback) && !warned_) {
      warned_ = true;
      Log::Warning("widgets: font {} or {} does not open: {}", primaryPath_, fallbackPath_, TTF_GetError());
    }
  }
  faces_[pixelSize] = f;
  return f;
}

SDL_Surface* UIFonts::Render(std::string_view text, int pixelSize, UITextAlign align) {
  if (text.empty()) return nullptr;
  Faces f = At(pixelSize);
  if (!f.primary) return nullptr;
  int ascent = TTF_FontAscent(f.primary), descent = -TTF_FontDescent(f.primary);
  if (f.fallback) {
    ascent = std::max(ascent, TTF_FontAscent(f.fallback));
    descent = std::max(descent, -TTF_FontDescent(f.fallback));
  }
  const int lineHeight = ascent + descent;
  const SDL_Color white{255, 255, 255, 255};

  struct Run {
    SDL_Surface* surface;
    int x, y;
  };
  struct Line {
    std::vector<Run> runs;
    int width = 0;
  };
  std::vector<Line> lines(1);
  std::string run;
  TTF_Font* runFont = nullptr;
  auto flush = [&] {
    if (run.empty()) return;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(runFont, run.c_str(), white)) {
      Line& line = lines.back();
      line.runs.push_back({s, line.width, ascent - TTF_FontAscent(runFont)});
      line.width += s->w;
    }
    run.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = NextCodePoint(text, i);
    if (cp == U'\n') {
      flush();
      lines.emplace_back();
      continue;
    }
    if (cp == U'\r') continue;
    TTF_Font* font = Provides(f.primary, cp) || !Provides(f.fallback, cp) ? f.primary : f.fallback;
    if (font != runFont) {
      flush();
      runFont = font;
    }
    AppendUtf8(run, cp);
  }
  flush();

  int width = 1;
  for (const Line& l : lines) width = std::max(width, l.width);
  int height = lineHeight * static_cast<int>(lines.size());
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
  if (out) {
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    for (size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      int x0 = align == UITextAlign::Left ? 0 : align == UITextAlign::Center ? (width - l.width) / 2 : width - l.width;
      for (const Run& r : l.runs) {
        SDL_SetSurfaceBlendMode(r.surface, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x0 + r.x, static_cast<int>(li) * lineHeight + r.y, r.surface->w, r.surface->h};
        SDL_BlitSurface(r.surface, nullptr, out, &dst);
      }
    }
  }
  for (Line& l : lines)
    for (Run& r : l.runs) SDL_FreeSurface(r.surface);
  return out;
}

}  // namespace engine
