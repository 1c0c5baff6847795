/*
 * Packs rendered glyphs into pages and hands each page out in two forms, a texture and
 * pre-multiplied texels. Get looks a glyph up and, on a miss, has Place find room, then writes the
 * cell to the page's surface and texel copy and raises the page's version. Texture compares that
 * version with what it last uploaded, so glyphs must be fetched before the texture they are drawn
 * from.
 */
#include "engine/widgets/UIGlyphAtlas.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/widgets/UIDraw.h"

namespace engine {

namespace {
constexpr int kPadding = 1;  // transparent pixels around each cell, so scaled quads do not bleed
// The format of the output surfaces and of the font library's glyphs: copies need no conversion.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
}

UIGlyphAtlas::~UIGlyphAtlas() {
  // A texture dies with its renderer, so one whose lifetime has expired must not be destroyed
  // again.
  for (Page& p : pages_)
    if (p.texture && !p.lifetime.expired()) SDL_DestroyTexture(p.texture);
}

int UIGlyphAtlas::Place(int w, int h, SDL_Rect& out) {
  const int cw = w + kPadding, ch = h + kPadding;
  if (cw > kPageSize || ch > kPageSize) return -1;
  auto fits = [&](Page& p) {
    // A cell that would cross the right edge opens a shelf below the tallest cell so far: at
    // shelfX 1010, a 20 pixel glyph needs 21 and would reach 1031 of 1024.
    if (p.shelfX + cw > kPageSize) {  // next shelf
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + ch > kPageSize) return false;
    out = {p.shelfX, p.shelfY, w, h};
    p.shelfX += cw;
    p.shelfHeight = std::max(p.shelfHeight, ch);
    return true;
  };
  // Just the last page is tried; room left on earlier pages is not used again.
  if (!pages_.empty() && fits(pages_.back())) return static_cast<int>(pages_.size()) - 1;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPageSize, kPageSize, 32, kFormat);
  if (!s) {
    Log::Error("widgets: cannot make a glyph page: {}", SDL_GetError());
    return -1;
  }
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 0));
  Page page;
  page.surface.reset(s);
  page.premultiplied.assign(static_cast<size_t>(kPageSize) * kPageSize, 0);  // transparent
  pages_.push_back(std::move(page));
  return fits(pages_.back()) ? static_cast<int>(pages_.size()) - 1 : -1;
}

const UIGlyphAtlas::Glyph& UIGlyphAtlas::Get(TTF_Font* font, int faceId, int pixelSize, char32_t cp) {
  // Code points fit the key's low 21 bits and the size has the 11 above them, so sizes must stay
  // below 2048 to keep clear of the face.
  const std::uint64_t key = Key(faceId, pixelSize, cp);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;

  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (font && TTF_GlyphMetrics32(font, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) == 0)
    g.advance = advance;
  // The cell is what the font library renders for the glyph alone: one line high, the baseline
  // at the font's ascent, shifted right when the glyph reaches left of its origin.
  g.offsetX = std::min(0, minx);
  static const SDL_Color kWhite{255, 255, 255, 255};
  SDL_Surface* cell = font && maxx > minx ? TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), kWhite) : nullptr;
  if (cell && cell->w > 0 && cell->h > 0) {
    int page = Place(cell->w, cell->h, g.rect);
    if (page >= 0) {
      // Copies the cell's colour and alpha as they are instead of blending them.
      SDL_SetSurfaceBlendMode(cell, SDL_BLENDMODE_NONE);
      // A copy, because SDL_BlitSurface writes the clipped rectangle back into the one it is
      // given.
      SDL_Rect dst = g.rect;
      // Taken after Place, which may grow pages_ and move the pages.
      Page& p = pages_[static_cast<size_t>(page)];
      SDL_BlitSurface(cell, nullptr, p.surface.get(), &dst);
      for (int y = g.rect.y; y < g.rect.y + g.rect.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(p.surface->pixels) + y * p.surface->pitch);
        for (int x = g.rect.x; x < g.rect.x + g.rect.w; ++x)
          p.premultiplied[static_cast<size_t>(y * kPageSize + x)] = SoftwareRaster::Premultiply(row[x]);
      }
      ++p.version;
      g.page = page;
    } else {
      Log::Error("widgets: a glyph of {} pixels does not fit a glyph page", pixelSize);
    }
  }
  if (cell) SDL_FreeSurface(cell);
  // Glyphs without a page are stored too, so a space or a failure is not rendered again. The
  // reference survives later insertions, as unordered_map does not move its elements.
  return glyphs_.emplace(key, g).first->second;
}

UVRect UIGlyphAtlas::UV(const Glyph& g) const {
  const float s = 1.0f / static_cast<float>(kPageSize);
  return {static_cast<float>(g.rect.x) * s, static_cast<float>(g.rect.y) * s,
          static_cast<float>(g.rect.x + g.rect.w) * s, static_cast<float>(g.rect.y + g.rect.h) * s};
}

SDL_Texture* UIGlyphAtlas::Texture(int index, const UIDrawTarget& target) {
  if (index < 0 || index >= PageCount() || !target.renderer) return nullptr;
  Page& p = pages_[static_cast<size_t>(index)];
  const bool alive = !p.lifetime.expired();
  // Made anew when the renderer has died or differs from the last one; drawing a page on two
  // renderers in turn therefore rebuilds it each time.
  if (!p.texture || !alive || p.renderer != target.renderer) {
    if (p.texture && alive) SDL_DestroyTexture(p.texture);  // another renderer's, still alive
    p.texture = SDL_CreateTexture(target.renderer, kFormat, SDL_TEXTUREACCESS_STATIC, kPageSize,
                                  kPageSize);
    p.renderer = target.renderer;
    p.lifetime = target.lifetime;
    p.uploaded = 0;
    if (!p.texture) {
      Log::Error("widgets: cannot make a glyph texture: {}", SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
  }
  // Stored as version + 1, so that 0 means nothing uploaded, even for a page still at version 0.
  if (p.uploaded != p.version + 1) {
    SDL_UpdateTexture(p.texture, nullptr, p.surface->pixels, p.surface->pitch);
    p.uploaded = p.version + 1;
  }
  return p.texture;
}

SoftwareRaster::Image UIGlyphAtlas::Image(int index) const {
  if (index < 0 || index >= PageCount()) return {};
  // Points into the page's own texels, which are sized once and keep their address when pages_
  // grows; the atlas must outlive the image.
  return {pages_[static_cast<size_t>(index)].premultiplied.data(), kPageSize, kPageSize, kPageSize};
}

}  // namespace engine
