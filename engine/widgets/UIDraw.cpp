#include "engine/widgets/UIDraw.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
float WholePixels(float v) { return std::floor(v + 1.0f / 256.0f); }
}  // namespace

namespace {

// Whether the geometry is a list of axis-aligned quads as SpriteGeometry makes them: four
// vertices each (bottom-left, bottom-right, top-right, top-left), indexed 0 1 2 0 2 3, with the
// texture unflipped. Such quads are drawn as texture copies, far cheaper on the software
// renderer than its triangle filler.
bool IsQuadList(std::span<const UIVertex> v, std::span<const int> idx) {
  // An empty list would pass every test here; Add turns those away first.
  if (v.size() % 4 != 0 || idx.size() != v.size() / 4 * 6) return false;
  for (size_t q = 0; q < v.size() / 4; ++q) {
    const int b = static_cast<int>(q * 4);
    const int* i = &idx[q * 6];
    // The second quad (q = 1, b = 4) must read 4 5 6 4 6 7. Any other order goes to the triangle
    // path.
    if (i[0] != b || i[1] != b + 1 || i[2] != b + 2 || i[3] != b || i[4] != b + 2 || i[5] != b + 3) return false;
    const UIVertex *p0 = &v[q * 4], *p1 = p0 + 1, *p2 = p0 + 2, *p3 = p0 + 3;
    // Edges are compared exactly, so even a slightly rotated quad fails and is drawn as triangles.
    if (p0->pos.y != p1->pos.y || p2->pos.y != p3->pos.y || p0->pos.x != p3->pos.x || p1->pos.x != p2->pos.x)
      return false;
    if (p0->uv.y != p1->uv.y || p2->uv.y != p3->uv.y || p0->uv.x != p3->uv.x || p1->uv.x != p2->uv.x) return false;
    // Left to right and bottom to top in interface units; u left to right, v top to bottom.
    if (p1->pos.x < p0->pos.x || p3->pos.y < p0->pos.y || p1->uv.x < p0->uv.x || p3->uv.y > p0->uv.y) return false;
  }
  return true;
}

}  // namespace

void UIBatch::PlaceQuads(std::span<const UIVertex> v, int textureWidth, int textureHeight) {
  const float s = target_->scale, h = target_->outputHeight;
  const float fw = static_cast<float>(textureWidth), fh = static_cast<float>(textureHeight);
  quads_.clear();
  for (size_t q = 0; q < v.size(); q += 4) {
    const UIVertex &bl = v[q], &tr = v[q + 2];
    // Whole output pixels, as the copies place them; a value a rounding error short of a whole
    // pixel counts as that pixel, so a glyph drawn 1:1 keeps every column and its place.
    SDL_FRect dst{WholePixels(bl.pos.x * s), WholePixels(h - tr.pos.y * s), WholePixels((tr.pos.x - bl.pos.x) * s),
                  WholePixels((tr.pos.y - bl.pos.y) * s)};
    if (dst.w <= 0 || dst.h <= 0) continue;
    const int sx = static_cast<int>(std::lround(bl.uv.x * fw)), sy = static_cast<int>(std::lround(tr.uv.y * fh));
    SDL_Rect src{sx, sy, static_cast<int>(std::lround(tr.uv.x * fw)) - sx, static_cast<int>(std::lround(bl.uv.y * fh)) - sy};
    if (src.w <= 0 || src.h <= 0) continue;
    quads_.push_back({src, dst});
  }
}

void UIBatch::AddQuads(SDL_Texture* texture, const SDL_Rect* clip, std::span<const UIVertex> v, SDL_Color c) {
  Flush();  // what came before is drawn first
  int tw = 0, th = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) return;
  PlaceQuads(v, tw, th);
  SDL_Renderer* r = target_->renderer;
  SDL_RenderSetClipRect(r, clip);
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  for (const SoftwareRaster::Quad& q : quads_) SDL_RenderCopyF(r, texture, &q.src, &q.dst);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_RenderSetClipRect(r, nullptr);
  ++drawCalls_;
}

void UIBatch::CopyQuads(const SoftwareRaster::Image& image, const SDL_Rect* clip, std::span<const UIVertex> v, SDL_Color c) {
  Flush();  // what came before is drawn first
  SDL_RenderFlush(target_->renderer);
  PlaceQuads(v, image.width, image.height);
  SDL_Surface* out = target_->pixels;
  const SDL_Rect all{0, 0, out->w, out->h};
  SoftwareRaster::Copy({out, clip ? *clip : all, {}}, image, quads_, c);
  ++drawCalls_;
}

void UIBatch::Add(SDL_Texture* texture, const SoftwareRaster::Image* image, const SDL_Rect* clip,
                  std::span<const UIVertex> vertices, std::span<const int> indices, Color color) {
  if (!target_ || vertices.empty() || indices.empty() || color.a <= 0.0f) return;
  if (texture && target_->renderer && IsQuadList(vertices, indices)) {
    const SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
    if (image && image->texels && target_->pixels)
      CopyQuads(*image, clip, vertices, c);
    else
      AddQuads(texture, clip, vertices, c);
    return;
  }
  bool sameClip = clip ? (clipped_ && clip->x == clip_.x && clip->y == clip_.y && clip->w == clip_.w &&
                          clip->h == clip_.h)
                       : !clipped_;
  if (texture != texture_ || !sameClip) {
    Flush();
    texture_ = texture;
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
  }
  SDL_Color c{Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
  int base = static_cast<int>(vertices_.size());
  const float s = target_->scale, h = target_->outputHeight;
  for (const UIVertex& v : vertices)
    vertices_.push_back(SDL_Vertex{SDL_FPoint{v.pos.x * s, h - v.pos.y * s}, c, SDL_FPoint{v.uv.x, v.uv.y}});
  for (int i : indices) indices_.push_back(base + i);
}

// Keeps the texture and clip, so an Add with the same pair goes on filling the emptied lists.
// Clearing keeps their capacity, which spares allocations from frame to frame.
void UIBatch::Flush() {
  if (!target_ || indices_.empty()) {
    vertices_.clear();
    indices_.clear();
    return;
  }
  SDL_Renderer* r = target_->renderer;
  SDL_RenderSetClipRect(r, clipped_ ? &clip_ : nullptr);
  SDL_RenderGeometry(r, texture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  SDL_RenderSetClipRect(r, nullptr);
  ++drawCalls_;
  vertices_.clear();
  indices_.clear();
}

}  // namespace engine
