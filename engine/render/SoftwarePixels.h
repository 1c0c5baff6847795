#pragma once
// The pixel arithmetic SoftwareRaster's triangle and quad fillers share: colours are worked on
// as 0x00RRGGBB (red and blue in one multiply, green in another, so no lane carries into the
// next) and moved into the output format's channel order on the way out.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>

namespace engine::raster {

// Where the output format keeps its channels.
struct Layout {
  Uint8 r = 16, g = 8, b = 0;
  Uint32 alpha = 0xFF000000u;
  bool native = true;  // already 0x..RRGGBB

  static Layout Of(const SDL_PixelFormat* f) {
    return {f->Rshift, f->Gshift, f->Bshift, f->Amask, f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0};
  }
  template <bool Native>
  Uint32 Store(Uint32 t) const {
    if constexpr (Native) return (t & 0xFFFFFFu) | alpha;
    return (t >> 16 & 0xFFu) << r | (t >> 8 & 0xFFu) << g | (t & 0xFFu) << b | alpha;
  }
  template <bool Native>
  Uint32 Load(Uint32 p) const {
    if constexpr (Native) return p & 0xFFFFFFu;
    return (p >> r & 0xFFu) << 16 | (p >> g & 0xFFu) << 8 | (p >> b & 0xFFu);
  }
};

constexpr Uint32 Widen(Uint32 v) { return v + (v >> 7); }
// A 16.16 value as a channel 0..255, widened to 0..256.
inline Uint32 WidenFixed(int v) { return Widen(static_cast<Uint32>(std::clamp(v >> 16, 0, 255))); }

// Each channel times m (0..256 each).
inline Uint32 Modulate(Uint32 t, Uint32 mr, Uint32 mg, Uint32 mb) {
  return ((t >> 16 & 0xFFu) * mr >> 8) << 16 | ((t >> 8 & 0xFFu) * mg >> 8) << 8 | ((t & 0xFFu) * mb >> 8);
}
// own/256 of a, the rest of b.
inline Uint32 Mix(Uint32 a, Uint32 b, Uint32 own) {
  const Uint32 rest = 256 - own;
  return (((a & 0xFF00FFu) * own + (b & 0xFF00FFu) * rest) >> 8 & 0xFF00FFu) |
         (((a & 0xFF00u) * own + (b & 0xFF00u) * rest) >> 8 & 0xFF00u);
}
// A pre-multiplied colour over dst: src + dst × (256 − coverage) / 256.
inline Uint32 Over(Uint32 src, Uint32 dst, Uint32 rest) {
  return src + (((dst & 0xFF00FFu) * rest >> 8 & 0xFF00FFu) | ((dst & 0xFF00u) * rest >> 8 & 0xFF00u));
}

}  // namespace engine::raster
