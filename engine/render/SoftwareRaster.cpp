#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/render/SoftwarePixels.h"

namespace engine {
namespace {

using raster::Layout;
using raster::Mix;
using raster::Modulate;
using raster::Widen;
using raster::WidenFixed;

constexpr float kOne = 65536.0f;  // 16.16 fixed point

// One attribute over the triangle: its value at vertex a and its change per pixel.
struct Plane {
  float at = 0, dx = 0, dy = 0;
  float At(float x, float y, float ax, float ay) const { return at + dx * (x - ax) + dy * (y - ay); }
};

// An edge p→q (p above q): where it crosses the row centre yc.
struct Edge {
  float x, y, slope;
  Edge(const SDL_FPoint& p, const SDL_FPoint& q) : x(p.x), y(p.y), slope(q.y - p.y > 0 ? (q.x - p.x) / (q.y - p.y) : 0.0f) {}
  float At(float yc) const { return x + (yc - y) * slope; }
};

// The attributes a span interpolates, 16.16: texel coordinates, colour, alpha.
struct Attrs {
  int u = 0, v = 0, r = 0, g = 0, b = 0, a = 0;
  void Step(const Attrs& d, unsigned needs);
};
enum Need : unsigned { kUV = 1, kRGB = 2, kAlpha = 4 };

// What a fill needs to know of its triangle's texture.
struct Texels {
  const Uint32* texels = nullptr;
  int w = 1, h = 1;
  float tw = 1, th = 1;  // texture coordinate 1 in texels
  // Power-of-two sizes: the row of 16.16 v is (v >> rowShift) & rowMask, already times w.
  int rowShift = 16;
  Uint32 rowMask = 0, columnMask = 0;
};
// Texel lookup, repeating: masks for power-of-two sizes, else a remainder.
template <bool Pow2>
inline Uint32 Fetch(const Texels& t, int u, int v) {
  if constexpr (Pow2)
    return t.texels[(static_cast<Uint32>(v >> t.rowShift) & t.rowMask) | (static_cast<Uint32>(u >> 16) & t.columnMask)];
  const int x = ((u >> 16) % t.w + t.w) % t.w, y = ((v >> 16) % t.h + t.h) % t.h;
  return t.texels[y * t.w + x];
}

// Walks the rows of one triangle and hands each span (its first pixel, length and the
// attributes there) to `span`; only the attributes in Needs are set up. `snap` first moves the
// corners to whole pixels.
template <unsigned Needs, class Span>
void Walk(const SDL_Vertex* v, const SDL_Rect& clip, SDL_Surface* surface, const Texels& tex, bool snap, const Span& span) {
  const SDL_Vertex* a = &v[0];
  const SDL_Vertex* b = &v[1];
  const SDL_Vertex* c = &v[2];
  if (b->position.y < a->position.y) std::swap(a, b);
  if (c->position.y < b->position.y) std::swap(b, c);
  if (b->position.y < a->position.y) std::swap(a, b);
  auto at = [snap](SDL_FPoint p) { return snap ? SDL_FPoint{std::trunc(p.x), std::trunc(p.y)} : p; };
  const SDL_FPoint pa = at(a->position), pb = at(b->position), pc = at(c->position);
  const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
  if (!(std::fabs(area) > 1e-6f)) return;  // flat (or not a number)

  // Rows whose centre lies in [a.y, c.y).
  const int y0 = std::max(clip.y, static_cast<int>(std::ceil(pa.y - 0.5f)));
  const int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(pc.y - 0.5f)));
  if (y0 >= y1) return;

  const float inv = 1.0f / area;
  auto plane = [&](float va, float vb, float vc) {
    float db = vb - va, dc = vc - va;
    return Plane{va, (db * (pc.y - pa.y) - dc * (pb.y - pa.y)) * inv, (dc * (pb.x - pa.x) - db * (pc.x - pa.x)) * inv};
  };
  Plane pu, pv, pr, pg, pbl, pf;
  if constexpr ((Needs & kUV) != 0) {
    pu = plane(a->tex_coord.x * tex.tw, b->tex_coord.x * tex.tw, c->tex_coord.x * tex.tw);
    pv = plane(a->tex_coord.y * tex.th, b->tex_coord.y * tex.th, c->tex_coord.y * tex.th);
  }
  if constexpr ((Needs & kRGB) != 0) {
    pr = plane(a->color.r, b->color.r, c->color.r);
    pg = plane(a->color.g, b->color.g, c->color.g);
    pbl = plane(a->color.b, b->color.b, c->color.b);
  }
  // Alpha in 0..256 (a share to multiply by), not 0..255.
  constexpr float kShare = 256.0f / 255.0f;
  if constexpr ((Needs & kAlpha) != 0) pf = plane(a->color.a * kShare, b->color.a * kShare, c->color.a * kShare);
  auto step = [](const Plane& p) { return static_cast<int>(p.dx * kOne); };
  const Attrs d{step(pu), step(pv), step(pr), step(pg), step(pbl), step(pf)};

  const Edge ac(pa, pc), ab(pa, pb), bc(pb, pc);
  auto* base = static_cast<Uint8*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    float xl = ac.At(yc);
    float xr = yc < pb.y ? ab.At(yc) : bc.At(yc);
    if (xr < xl) std::swap(xl, xr);
    const int x0 = std::max(clip.x, static_cast<int>(std::ceil(xl - 0.5f)));
    const int x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(xr - 0.5f)));
    if (x0 >= x1) continue;
    const float xc = static_cast<float>(x0) + 0.5f;
    auto start = [&](const Plane& p) { return static_cast<int>(p.At(xc, yc, pa.x, pa.y) * kOne); };
    Attrs s;
    if constexpr ((Needs & kUV) != 0) s.u = start(pu), s.v = start(pv);
    if constexpr ((Needs & kRGB) != 0) s.r = start(pr), s.g = start(pg), s.b = start(pbl);
    if constexpr ((Needs & kAlpha) != 0) s.a = start(pf);
    auto* out = reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(y) * surface->pitch) + x0;
    span(out, x1 - x0, s, d);
  }
}

// How a triangle's corners colour it: all white (no multiply), one colour, or interpolated.
enum class Colour { White, Flat, Smooth };

struct Context {
  SDL_Surface* surface;
  SDL_Rect clip;
  Layout layout;
  Uint32 fogRB, fogG;
  Texels tex;
  bool snap;  // corners moved to whole pixels (towards 0), as SDL's own triangle filler does
};

// Share (0..256) of a 16.16 alpha interpolated in 0..256.
inline Uint32 Share(int a) { return static_cast<Uint32>(std::clamp(a >> 16, 0, 256)); }

// How the fog share varies along one span: not at all because there is none (the surface's own
// colour throughout), one share throughout, or pixel by pixel. The share is linear along the
// span, so its ends tell.
enum class FogSpan { None, Even, Varying };

template <Colour C, FogSpan F, bool Pow2, bool Native>
inline void FoggedSpan(Uint32* __restrict out, int n, Attrs s, const Attrs& d, const Texels& tex, const Layout& layout,
                       Uint32 fr, Uint32 fg, Uint32 fb, Uint32 fog) {
  const int du = d.u, dv = d.v, da = d.a;
  int u = s.u, vv = s.v, a = s.a;
  // An even share: the fog's part is the same at every pixel.
  const Uint32 own = Share(a), fogRB = (fog & 0xFF00FFu) * (256 - own), fogG = (fog & 0xFF00u) * (256 - own);
  for (int i = 0; i < n; ++i) {
    Uint32 t = Fetch<Pow2>(tex, u, vv);
    if constexpr (C == Colour::Flat) t = Modulate(t, fr, fg, fb);
    if constexpr (C == Colour::Smooth) {
      t = Modulate(t, WidenFixed(s.r), WidenFixed(s.g), WidenFixed(s.b));
      s.r += d.r, s.g += d.g, s.b += d.b;
    }
    if constexpr (F == FogSpan::Even)
      t = (((t & 0xFF00FFu) * own + fogRB) >> 8 & 0xFF00FFu) | (((t & 0xFF00u) * own + fogG) >> 8 & 0xFF00u);
    if constexpr (F == FogSpan::Varying) {
      t = Mix(t, fog, Share(a));
      a += da;
    }
    out[i] = layout.Store<Native>(t);
    u += du, vv += dv;
  }
}

// Textured, opaque: texel × colour, mixed towards the fog by the interpolated alpha.
template <Colour C, bool Fog, bool Pow2, bool Native>
void FillFogged(const SDL_Vertex* v, const Context& k) {
  constexpr unsigned needs = kUV | (C == Colour::Smooth ? kRGB : 0u) | (Fog ? kAlpha : 0u);
  const Uint32 fr = Widen(v[0].color.r), fg = Widen(v[0].color.g), fb = Widen(v[0].color.b);
  const Uint32 fog = k.fogRB | k.fogG;
  const Layout layout = k.layout;
  const Texels tex = k.tex;
  Walk<needs>(v, k.clip, k.surface, k.tex, k.snap, [&](Uint32* __restrict out, int n, Attrs s, const Attrs& d) {
    if constexpr (Fog) {
      const int last = s.a + d.a * (n - 1);
      const Uint32 lo = Share(std::min(s.a, last)), hi = Share(std::max(s.a, last));
      if (lo == 256)
        FoggedSpan<C, FogSpan::None, Pow2, Native>(out, n, s, d, tex, layout, fr, fg, fb, fog);
      else if (lo == hi)
        FoggedSpan<C, FogSpan::Even, Pow2, Native>(out, n, s, d, tex, layout, fr, fg, fb, fog);
      else
        FoggedSpan<C, FogSpan::Varying, Pow2, Native>(out, n, s, d, tex, layout, fr, fg, fb, fog);
    } else {
      FoggedSpan<C, FogSpan::None, Pow2, Native>(out, n, s, d, tex, layout, fr, fg, fb, fog);
    }
  });
}

// Untextured, opaque: one colour (a plain fill) or interpolated.
template <bool Smooth, bool Native>
void FillOpaque(const SDL_Vertex* v, const Context& k) {
  if constexpr (!Smooth) {
    const Uint32 c = k.layout.Store<Native>(static_cast<Uint32>(v[0].color.r) << 16 | static_cast<Uint32>(v[0].color.g) << 8 | v[0].color.b);
    Walk<0>(v, k.clip, k.surface, k.tex, k.snap, [c](Uint32* out, int n, const Attrs&, const Attrs&) { std::fill_n(out, n, c); });
  } else {
    Walk<kRGB>(v, k.clip, k.surface, k.tex, k.snap, [&](Uint32* out, int n, Attrs s, const Attrs& d) {
      for (int i = 0; i < n; ++i) {
        const Uint32 r = static_cast<Uint32>(std::clamp(s.r >> 16, 0, 255)), g = static_cast<Uint32>(std::clamp(s.g >> 16, 0, 255)),
                     b = static_cast<Uint32>(std::clamp(s.b >> 16, 0, 255));
        out[i] = k.layout.Store<Native>(r << 16 | g << 8 | b);
        s.r += d.r, s.g += d.g, s.b += d.b;
      }
    });
  }
}

// Blended over what is there by alpha: colour (× texel) and alpha (× texel alpha).
template <bool Textured, bool Smooth, bool Pow2, bool Native>
void FillBlended(const SDL_Vertex* v, const Context& k) {
  constexpr unsigned needs = (Textured ? kUV : 0u) | (Smooth ? kRGB | kAlpha : 0u);
  const SDL_Color c0 = v[0].color;
  if constexpr (!Textured && !Smooth) {
    // One colour at one alpha: its share is the same at every pixel.
    const Uint32 own = Widen(c0.a);
    const Uint32 src = static_cast<Uint32>(c0.r) << 16 | static_cast<Uint32>(c0.g) << 8 | c0.b;
    Walk<0>(v, k.clip, k.surface, k.tex, k.snap, [&](Uint32* out, int n, const Attrs&, const Attrs&) {
      for (int i = 0; i < n; ++i) out[i] = k.layout.Store<Native>(Mix(src, k.layout.Load<Native>(out[i]), own));
    });
    return;
  }
  const Uint32 fr = Widen(c0.r), fg = Widen(c0.g), fb = Widen(c0.b), fa = Widen(c0.a);
  Walk<needs>(v, k.clip, k.surface, k.tex, k.snap, [&](Uint32* out, int n, Attrs s, const Attrs& d) {
    for (int i = 0; i < n; ++i) {
      Uint32 src, own;
      if constexpr (Textured) {
        const Uint32 t = Fetch<Pow2>(k.tex, s.u, s.v);
        if constexpr (Smooth) {
          src = Modulate(t, WidenFixed(s.r), WidenFixed(s.g), WidenFixed(s.b));
          own = Widen((t >> 24) * Share(s.a) >> 8);
        } else {
          src = Modulate(t, fr, fg, fb);
          own = Widen((t >> 24) * fa >> 8);
        }
      } else {
        src = static_cast<Uint32>(std::clamp(s.r >> 16, 0, 255)) << 16 | static_cast<Uint32>(std::clamp(s.g >> 16, 0, 255)) << 8 |
              static_cast<Uint32>(std::clamp(s.b >> 16, 0, 255));
        own = Share(s.a);
      }
      out[i] = k.layout.Store<Native>(Mix(src, k.layout.Load<Native>(out[i]), own));
      if constexpr (Textured) s.u += d.u, s.v += d.v;
      if constexpr (Smooth) s.r += d.r, s.g += d.g, s.b += d.b, s.a += d.a;
    }
  });
}

using FillFn = void (*)(const SDL_Vertex*, const Context&);

// The filler of each case, chosen once per triangle.
template <bool Pow2, bool Native>
FillFn Choose(const SDL_Vertex* v, SoftwareRaster::Mode mode, bool textured, bool modulated) {
  auto same = [v](Uint8 SDL_Color::*ch) { return v[0].color.*ch == v[1].color.*ch && v[1].color.*ch == v[2].color.*ch; };
  const bool flatColour = same(&SDL_Color::r) && same(&SDL_Color::g) && same(&SDL_Color::b);
  const bool flatAlpha = same(&SDL_Color::a);
  using Mode = SoftwareRaster::Mode;
  if (textured && mode != Mode::Blended) {
    const bool white = modulated || (flatColour && v[0].color.r == 255 && v[0].color.g == 255 && v[0].color.b == 255);
    const bool fog = mode == Mode::Fogged && !(flatAlpha && v[0].color.a == 255);
    if (white) return fog ? FillFogged<Colour::White, true, Pow2, Native> : FillFogged<Colour::White, false, Pow2, Native>;
    if (flatColour) return fog ? FillFogged<Colour::Flat, true, Pow2, Native> : FillFogged<Colour::Flat, false, Pow2, Native>;
    return fog ? FillFogged<Colour::Smooth, true, Pow2, Native> : FillFogged<Colour::Smooth, false, Pow2, Native>;
  }
  const bool flat = flatColour && (mode != Mode::Blended || flatAlpha);
  if (mode != Mode::Blended) return flat ? FillOpaque<false, Native> : FillOpaque<true, Native>;
  if (flat && v[0].color.a == 0) return nullptr;  // nothing to see
  if (!flat && !textured && flatAlpha && v[0].color.a == 255) return FillOpaque<true, Native>;
  if (flat && !textured && v[0].color.a == 255) return FillOpaque<false, Native>;
  if (textured) return flat ? FillBlended<true, false, Pow2, Native> : FillBlended<true, true, Pow2, Native>;
  return flat ? FillBlended<false, false, Pow2, Native> : FillBlended<false, true, Pow2, Native>;
}

void Run(const SoftwareRaster::Target& target, const SoftwareRaster::Source* source, std::span<const SDL_Vertex> triangles,
         SoftwareRaster::Mode mode) {
  SDL_Surface* s = target.surface;
  if (!SoftwareRaster::Supports(s)) return;
  SDL_Rect bounds{0, 0, s->w, s->h}, clip;
  if (!SDL_IntersectRect(&target.clip, &bounds, &clip)) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  Context k{s, clip, Layout::Of(s->format), static_cast<Uint32>(target.fog.r) << 16 | target.fog.b,
            static_cast<Uint32>(target.fog.g) << 8, {}, mode != SoftwareRaster::Mode::Fogged};
  bool pow2 = true;
  if (source) {
    k.tex = {source->texels, source->width, source->height, static_cast<float>(source->width * source->repeats),
             static_cast<float>(source->height * source->repeats)};
    pow2 = (source->width & (source->width - 1)) == 0 && (source->height & (source->height - 1)) == 0 && source->width <= 65536;
    if (pow2) {
      const int log2w = std::countr_zero(static_cast<unsigned>(source->width));
      k.tex.rowShift = 16 - log2w;
      k.tex.rowMask = static_cast<Uint32>(source->height - 1) << log2w;
      k.tex.columnMask = static_cast<Uint32>(source->width - 1);
    }
  }
  const bool textured = source != nullptr, modulated = source && source->modulated;
  const bool native = k.layout.native;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const SDL_Vertex* v = triangles.data() + i;
    FillFn fill = native ? (pow2 ? Choose<true, true>(v, mode, textured, modulated) : Choose<false, true>(v, mode, textured, modulated))
                         : (pow2 ? Choose<true, false>(v, mode, textured, modulated) : Choose<false, false>(v, mode, textured, modulated));
    if (fill) fill(v, k);
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace

bool SoftwareRaster::Supports(const SDL_Surface* surface) {
  if (!surface || !surface->pixels || !surface->format) return false;
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && f->palette == nullptr;
}

void SoftwareRaster::Fill(const Target& target, const Source& source, std::span<const SDL_Vertex> triangles, Mode mode) {
  if (!source.texels || source.width <= 0 || source.height <= 0) return;
  Run(target, &source, triangles, mode);
}

void SoftwareRaster::Fill(const Target& target, std::span<const SDL_Vertex> triangles, Mode mode) {
  Run(target, nullptr, triangles, mode == Mode::Fogged ? Mode::Opaque : mode);
}

}  // namespace engine
