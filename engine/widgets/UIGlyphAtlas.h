#pragma once
// UIGlyphAtlas: an engine's glyphs of the label fonts (WidgetSystem::Glyphs), rasterised once per face, pixel size and code point
// into shared pages (white with alpha) that labels draw from as quads. Each page becomes a texture
// of the renderer that draws it, refreshed when glyphs were added. UITextLayout places glyphs
// with it; once a text's glyphs are in, changing a label's text costs no rasterising and no
// allocation.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/SoftwareRaster.h"
#include "engine/widgets/SpriteGeometry.h"

namespace engine {

struct UIDrawTarget;

class UIGlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;

  struct Glyph {
    int page = -1;      // -1: nothing to draw (a space)
    SDL_Rect rect{};    // pixels in the page: the glyph's cell, one line high
    int offsetX = 0;    // where the cell starts relative to the pen
    int advance = 0;    // pen movement in pixels
  };

  UIGlyphAtlas() = default;

  // The glyph of `cp` from `font` (opened at `pixelSize`); `faceId` (0 to 255) tells the faces,
  // outlined or not, apart.
  // Rasterised on first use; a code point the font cannot draw gives a glyph with no page.
  const Glyph& Get(TTF_Font* font, int faceId, int pixelSize, char32_t cp);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  size_t GlyphCount() const { return glyphs_.size(); }
  UVRect UV(const Glyph& glyph) const;
  // The page as a texture of target's renderer (made once, refreshed after glyphs were added).
  SDL_Texture* Texture(int page, const UIDrawTarget& target);
  // The page as pre-multiplied texels for the software renderer's own copies (kept up to date
  // as glyphs are added).
  SoftwareRaster::Image Image(int page) const;

  UIGlyphAtlas(const UIGlyphAtlas&) = delete;
  UIGlyphAtlas& operator=(const UIGlyphAtlas&) = delete;
  ~UIGlyphAtlas();

 private:
  struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  struct Page {
    std::unique_ptr<SDL_Surface, SurfaceFree> surface;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;  // the open shelf of the packer
    std::uint64_t version = 0;                     // bumped when a glyph is added
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::weak_ptr<void> lifetime;
    std::uint64_t uploaded = 0;  // version the texture holds
    std::vector<std::uint32_t> premultiplied;  // the surface's texels, pre-multiplied
  };
  // Room for a w × h cell: the page index and the cell's position, or -1.
  int Place(int w, int h, SDL_Rect& out);
  static std::uint64_t Key(int faceId, int pixelSize, char32_t cp) {
    return static_cast<std::uint64_t>(cp) | static_cast<std::uint64_t>(pixelSize) << 21 |
           static_cast<std::uint64_t>(faceId) << 32;
  }

  std::vector<Page> pages_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine
