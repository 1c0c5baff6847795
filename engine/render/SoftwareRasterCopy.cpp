// SoftwareRaster's quad copies: the widgets' sprites and glyphs, stretched, tinted and blended
// over the output from pre-multiplied texels. Three loops by tint (white; white and fading;
// coloured), each for copies at their own size and stretched ones.
#include <algorithm>
#include <cmath>

#include "engine/render/SoftwarePixels.h"
#include "engine/render/SoftwareRaster.h"

namespace engine {
namespace {

using raster::Layout;
using raster::Over;
using raster::Widen;

enum class Tint { White, Faded, Coloured };

struct Multipliers {
  Uint32 r, g, b, a;  // 0..256; r, g, b already carry a
};

// The texel pre-multiplied by the tint (0x00RRGGBB) and its alpha (0..255).
template <Tint T>
inline Uint32 Tinted(Uint32 t, const Multipliers& m, Uint32& alpha) {
  if constexpr (T == Tint::White) {
    alpha = t >> 24;
    return t & 0xFFFFFFu;
  } else if constexpr (T == Tint::Faded) {
    alpha = (t >> 24) * m.a >> 8;
    return ((t & 0xFF00FFu) * m.a >> 8 & 0xFF00FFu) | ((t & 0xFF00u) * m.a >> 8 & 0xFF00u);
  } else {
    alpha = (t >> 24) * m.a >> 8;
    return raster::Modulate(t, m.r, m.g, m.b);
  }
}

// What is left of the colour beneath a cover of `alpha` (0..255), 0..256.
inline Uint32 Rest(Uint32 alpha) { return 256 - Widen(alpha); }

// Row by row; a stretched row narrow enough is tinted once per texel (into `tinted`, alpha on
// top) rather than once per pixel.
template <Tint T, bool Stretched, bool Native>
void CopyQuad(SDL_Surface* s, const SDL_Rect& clip, const Layout& layout, const SoftwareRaster::Image& image,
              const SoftwareRaster::Quad& q, const Multipliers& m) {
  // Whole pixels, as the renderer's own copies place them.
  const int dx = static_cast<int>(q.dst.x), dy = static_cast<int>(q.dst.y);
  const int dw = static_cast<int>(q.dst.w), dh = static_cast<int>(q.dst.h);
  if (dw <= 0 || dh <= 0) return;
  const int x0 = std::max(dx, clip.x), x1 = std::min(dx + dw, clip.x + clip.w);
  const int y0 = std::max(dy, clip.y), y1 = std::min(dy + dh, clip.y + clip.h);
  if (x0 >= x1 || y0 >= y1) return;
  // Stretched: each pixel takes the texel under its centre (16.16 steps through the source).
  const std::int64_t stepX = (static_cast<std::int64_t>(q.src.w) << 16) / dw;
  const std::int64_t stepY = (static_cast<std::int64_t>(q.src.h) << 16) / dh;
  constexpr int kRow = 256;
  const bool pretint = Stretched && q.src.w <= kRow && x1 - x0 > q.src.w;
  Uint32 tinted[kRow];
  auto* base = static_cast<Uint8*>(s->pixels);
  int lastRow = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = q.src.y + (Stretched ? static_cast<int>((stepY / 2 + stepY * (y - dy)) >> 16) : y - dy);
    const Uint32* row = image.texels + static_cast<ptrdiff_t>(sy) * image.pitch + q.src.x;
    auto* __restrict out = reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(y) * s->pitch);
    std::int64_t sx = stepX / 2 + stepX * (x0 - dx);
    if (pretint) {
      if (sy != lastRow) {
        for (int i = 0; i < q.src.w; ++i) {
          Uint32 alpha;
          const Uint32 src = Tinted<T>(row[i], m, alpha);
          tinted[i] = src | alpha << 24;
        }
        lastRow = sy;
      }
      for (int x = x0; x < x1; ++x) {
        const Uint32 t = tinted[sx >> 16];
        out[x] = layout.Store<Native>(Over(t & 0xFFFFFFu, layout.Load<Native>(out[x]), Rest(t >> 24)));
        sx += stepX;
      }
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      Uint32 alpha;
      const Uint32 t = row[Stretched ? static_cast<int>(sx >> 16) : x - dx];
      const Uint32 src = Tinted<T>(t, m, alpha);
      out[x] = layout.Store<Native>(Over(src, layout.Load<Native>(out[x]), Rest(alpha)));
      if constexpr (Stretched) sx += stepX;
    }
  }
}

using CopyFn = void (*)(SDL_Surface*, const SDL_Rect&, const Layout&, const SoftwareRaster::Image&,
                        const SoftwareRaster::Quad&, const Multipliers&);

template <Tint T, bool Native>
CopyFn ChooseCopy(bool stretched) {
  return stretched ? CopyQuad<T, true, Native> : CopyQuad<T, false, Native>;
}

}  // namespace

std::uint32_t SoftwareRaster::Premultiply(std::uint32_t argb) {
  const Uint32 a = argb >> 24, w = Widen(a);
  return (argb & 0xFF000000u) | raster::Modulate(argb, w, w, w);
}

void SoftwareRaster::Copy(const Target& target, const Image& image, std::span<const Quad> quads, SDL_Color tint) {
  SDL_Surface* s = target.surface;
  if (!Supports(s) || !image.texels || image.width <= 0 || image.height <= 0 || tint.a == 0) return;
  SDL_Rect bounds{0, 0, s->w, s->h}, clip;
  if (!SDL_IntersectRect(&target.clip, &bounds, &clip)) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const Layout layout = Layout::Of(s->format);
  const Uint32 a = Widen(tint.a);
  const Multipliers m{Widen(tint.r) * a >> 8, Widen(tint.g) * a >> 8, Widen(tint.b) * a >> 8, a};
  const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
  const Tint kind = white ? (tint.a == 255 ? Tint::White : Tint::Faded) : Tint::Coloured;
  const SDL_Rect whole{0, 0, image.width, image.height};
  for (const Quad& quad : quads) {
    Quad q = quad;
    // Texels outside the image are not read: the copy keeps to the part of src inside it.
    if (!SDL_IntersectRect(&quad.src, &whole, &q.src) || q.src.w != quad.src.w || q.src.h != quad.src.h) {
      if (q.src.w <= 0 || q.src.h <= 0) continue;
      const float kx = quad.dst.w / static_cast<float>(quad.src.w), ky = quad.dst.h / static_cast<float>(quad.src.h);
      q.dst = {quad.dst.x + static_cast<float>(q.src.x - quad.src.x) * kx, quad.dst.y + static_cast<float>(q.src.y - quad.src.y) * ky,
               static_cast<float>(q.src.w) * kx, static_cast<float>(q.src.h) * ky};
    }
    const bool stretched = q.src.w != static_cast<int>(q.dst.w) || q.src.h != static_cast<int>(q.dst.h);
    CopyFn copy = nullptr;
    switch (kind) {
      case Tint::White:
        copy = layout.native ? ChooseCopy<Tint::White, true>(stretched) : ChooseCopy<Tint::White, false>(stretched);
        break;
      case Tint::Faded:
        copy = layout.native ? ChooseCopy<Tint::Faded, true>(stretched) : ChooseCopy<Tint::Faded, false>(stretched);
        break;
      case Tint::Coloured:
        copy = layout.native ? ChooseCopy<Tint::Coloured, true>(stretched) : ChooseCopy<Tint::Coloured, false>(stretched);
        break;
    }
    copy(s, clip, layout, image, q, m);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace engine
