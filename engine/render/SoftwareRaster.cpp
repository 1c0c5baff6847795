#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kOne = 65536.0f;  // 16.16 fixed point

constexpr int Widen(int v) { return SoftwareRaster::Widen(v); }

// One attribute over the triangle: its value at vertex a and its change per pixel.
struct Plane {
  float at, dx, dy;
  float At(float x, float y, float ax, float ay) const { return at + dx * (x - ax) + dy * (y - ay); }
};

// The x at which the edge p→q (p above q) crosses the row centre yc.
inline float EdgeX(const SDL_FPoint& p, const SDL_FPoint& q, float yc) {
  float dy = q.y - p.y;
  return dy > 0 ? p.x + (yc - p.y) * (q.x - p.x) / dy : p.x;
}

// Where the output format keeps its channels (colours computed as 0x00RRGGBB are moved there).
struct Layout {
  Uint8 r, g, b;
  Uint32 alpha;
  bool native;  // already 0x..RRGGBB
};

void FillTriangle(const SDL_Vertex* v, const SDL_Rect& clip, const SoftwareRaster::Source& src,
                  SDL_Surface* surface, const Layout& layout, SDL_Color fog) {
  const SDL_Vertex* a = &v[0];
  const SDL_Vertex* b = &v[1];
  const SDL_Vertex* c = &v[2];
  if (b->position.y < a->position.y) std::swap(a, b);
  if (c->position.y < b->position.y) std::swap(b, c);
  if (b->position.y < a->position.y) std::swap(a, b);
  const SDL_FPoint pa = a->position, pb = b->position, pc = c->position;
  const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
  if (!(std::fabs(area) > 1e-6f)) return;  // flat (or not a number)

  // Rows whose centre lies in [a.y, c.y).
  int y0 = std::max(clip.y, static_cast<int>(std::ceil(pa.y - 0.5f)));
  int y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(pc.y - 0.5f)));
  if (y0 >= y1) return;

  // Attribute planes: u, v in texels; r, g, b modulation and f (own-colour share) in 0..255.
  const float inv = 1.0f / area;
  auto plane = [&](float va, float vb, float vc) {
    float db = vb - va, dc = vc - va;
    return Plane{va, (db * (pc.y - pa.y) - dc * (pb.y - pa.y)) * inv, (dc * (pb.x - pa.x) - db * (pc.x - pa.x)) * inv};
  };
  const float tw = static_cast<float>(src.width * src.repeats), th = static_cast<float>(src.height * src.repeats);
  const Plane pu = plane(a->tex_coord.x * tw, b->tex_coord.x * tw, c->tex_coord.x * tw);
  const Plane pv = plane(a->tex_coord.y * th, b->tex_coord.y * th, c->tex_coord.y * th);
  const Plane pr = plane(a->color.r, b->color.r, c->color.r);
  const Plane pg = plane(a->color.g, b->color.g, c->color.g);
  const Plane pbl = plane(a->color.b, b->color.b, c->color.b);
  const Plane pf = plane(a->color.a, b->color.a, c->color.a);
  auto step = [](const Plane& p) { return static_cast<int>(p.dx * kOne); };
  const int su = step(pu), sv = step(pv), sr = step(pr), sg = step(pg), sb = step(pbl), sf = step(pf);
  // Texel coordinates wrap (a mask for power-of-two sizes); the image is small enough to stay
  // in the cache, which matters more than anything else here.
  const int w = src.width, h = src.height;
  const bool masks = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
  auto wrap = [masks](int t, int n) { return masks ? t & (n - 1) : ((t % n) + n) % n; };
  // What the corners share need not be interpolated: one modulation colour (often white) and
  // no fog are the common cases.
  auto same = [&](Uint8 SDL_Color::*ch) { return a->color.*ch == b->color.*ch && b->color.*ch == c->color.*ch; };
  const bool flatColour = same(&SDL_Color::r) && same(&SDL_Color::g) && same(&SDL_Color::b);
  const bool white = src.modulated || (flatColour && a->color.r == 255 && a->color.g == 255 && a->color.b == 255);
  const bool clear = same(&SDL_Color::a) && a->color.a == 255;
  const int flatR = Widen(a->color.r), flatG = Widen(a->color.g), flatB = Widen(a->color.b);
  const Uint32 fogRB = static_cast<Uint32>(fog.r) << 16 | fog.b, fogG = static_cast<Uint32>(fog.g) << 8;

  auto* base = static_cast<Uint8*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    float xl = EdgeX(pa, pc, yc);
    float xr = yc < pb.y ? EdgeX(pa, pb, yc) : EdgeX(pb, pc, yc);
    if (xr < xl) std::swap(xl, xr);
    int x0 = std::max(clip.x, static_cast<int>(std::ceil(xl - 0.5f)));
    int x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(xr - 0.5f)));
    if (x0 >= x1) continue;
    const float xc = static_cast<float>(x0) + 0.5f;
    auto start = [&](const Plane& p) { return static_cast<int>(p.At(xc, yc, pa.x, pa.y) * kOne); };
    int u = start(pu), vv = start(pv), r = start(pr), g = start(pg), bl = start(pbl), f = start(pf);
    auto* out = reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(y) * surface->pitch) + x0;
    for (int x = x0; x < x1; ++x) {
      Uint32 t = src.texels[wrap(vv >> 16, h) * w + wrap(u >> 16, w)];
      if (!white) {
        const int mr = flatColour ? flatR : Widen(std::clamp(r >> 16, 0, 255));
        const int mg = flatColour ? flatG : Widen(std::clamp(g >> 16, 0, 255));
        const int mb = flatColour ? flatB : Widen(std::clamp(bl >> 16, 0, 255));
        t = (((t >> 16 & 0xFFu) * static_cast<Uint32>(mr)) >> 8) << 16 |
            (((t >> 8 & 0xFFu) * static_cast<Uint32>(mg)) >> 8) << 8 | (((t & 0xFFu) * static_cast<Uint32>(mb)) >> 8);
      }
      if (!clear) {
        // Red and blue in one multiply, green in another: no lane carries into the next.
        const auto own = static_cast<Uint32>(Widen(std::clamp(f >> 16, 0, 255))), rest = 256 - own;
        t = (((t & 0xFF00FFu) * own + fogRB * rest) >> 8 & 0xFF00FFu) | (((t & 0xFF00u) * own + fogG * rest) >> 8 & 0xFF00u);
      }
      *out++ = layout.native ? (t & 0xFFFFFFu) | layout.alpha
                             : (t >> 16 & 0xFFu) << layout.r | (t >> 8 & 0xFFu) << layout.g | (t & 0xFFu) << layout.b | layout.alpha;
      u += su, vv += sv, r += sr, g += sg, bl += sb, f += sf;
    }
  }
}

}  // namespace

bool SoftwareRaster::Supports(const SDL_Surface* surface) {
  if (!surface || !surface->pixels || !surface->format) return false;
  const SDL_PixelFormat* f = surface->format;
  return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && f->palette == nullptr;
}

void SoftwareRaster::Fill(const Target& target, const Source& source, std::span<const SDL_Vertex> triangles) {
  SDL_Surface* s = target.surface;
  if (!Supports(s) || !source.texels || source.width <= 0 || source.height <= 0) return;
  SDL_Rect bounds{0, 0, s->w, s->h}, clip;
  if (!SDL_IntersectRect(&target.clip, &bounds, &clip)) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const SDL_PixelFormat* f = s->format;
  const Layout layout{f->Rshift, f->Gshift, f->Bshift, f->Amask, f->Rshift == 16 && f->Gshift == 8 && f->Bshift == 0};
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    FillTriangle(triangles.data() + i, clip, source, s, layout, target.fog);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace engine
