/*
 * Keeps an image as float colours and derives from them, on demand, what each way of drawing
 * needs. Texels packs them once into 0xAARRGGBB words; Get builds an SDL texture from those words,
 * and the overload of Texels taking a colour keeps a few copies already multiplied by it. The
 * constructor enters each image in a shared list that the destructor takes it out of, and
 * ReleaseAll walks that list to drop one renderer's SDL textures. Caustics, SoftDot and LoadPng
 * compute or decode pixels and hand them to the constructor.
 */
#include "engine/render/Texture.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/BoundedRead.h"
#include "engine/core/Log.h"
#include "engine/render/SoftwareRaster.h"

namespace engine {
namespace {

// Being a local static, the list exists before the first constructor that uses it finishes, so it
// also outlives textures held in statics.
std::vector<Texture*>& Live() {
  static std::vector<Texture*> live;
  return live;
}

// Rounds to nearest, so the n / 255 values LoadPng makes come back as exactly n.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

Texture::Texture(int width, int height, std::vector<Color> pixels)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(std::move(pixels)) {
  // Missing pixels become white and surplus ones are cut, so indexing by width_ and height_ stays
  // in range.
  pixels_.resize(static_cast<size_t>(width_ * height_), Color::White());
  // Judged after rounding, as the packed texels will be: an alpha of 0.999 counts as 255.
  opaque_ = std::all_of(pixels_.begin(), pixels_.end(), [](const Color& c) { return Byte(c.a) == 255; });
  Live().push_back(this);
}

Texture::~Texture() {
  if (texture_) SDL_DestroyTexture(texture_);
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Call this before the renderer is destroyed: SDL frees a renderer's textures with it, which would
// leave texture_ dangling. The pixels stay, so a later Get rebuilds.
void Texture::ReleaseAll(SDL_Renderer* renderer) {
  for (Texture* t : Live())
    if (t->renderer_ == renderer) {
      if (t->texture_) SDL_DestroyTexture(t->texture_);
      t->texture_ = nullptr;
      t->renderer_ = nullptr;
    }
}

// Holds one SDL texture at a time: asking for another renderer destroys the previous one, and its
// pointer with it. A failure returns null, and the next call tries again.
SDL_Texture* Texture::Get(SDL_Renderer* renderer) {
  if (texture_ && renderer_ == renderer) return texture_;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  renderer_ = renderer;
  // The image is laid out twice each way, so coordinates 0..1 span two repeats: at width 64,
  // column 70 reads column 6.
  int w = width_ * 2, h = height_ * 2;
  const std::vector<std::uint32_t>& texels = Texels();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  auto* row = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < h; ++y, row += s->pitch)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<std::uint32_t*>(row)[x] = texels[static_cast<size_t>((y % height_) * width_ + (x % width_))];
  texture_ = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (!texture_) {
    Log::Error("render: cannot create a texture: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  return texture_;
}

// The constructor ensures at least one pixel, so an empty vector means not yet packed. The colour
// (1, 0.5, 0, 1) packs to 0xFFFF8000.
const std::vector<std::uint32_t>& Texture::Texels() {
  if (!texels_.empty()) return texels_;
  texels_.resize(pixels_.size());
  for (size_t i = 0; i < pixels_.size(); ++i) {
    Color c = pixels_[i];
    texels_[i] = static_cast<std::uint32_t>(Byte(c.a)) << 24 | static_cast<std::uint32_t>(Byte(c.r)) << 16 |
                 static_cast<std::uint32_t>(Byte(c.g)) << 8 | Byte(c.b);
  }
  return texels_;
}

// The returned reference holds only until a later call with another colour reuses its slot. The
// alpha of m plays no part.
const std::vector<std::uint32_t>& Texture::Texels(SDL_Color m) {
  const std::vector<std::uint32_t>& texels = Texels();
  if (m.r == 255 && m.g == 255 && m.b == 255) return texels;
  Modulated* slot = &modulated_[0];
  for (Modulated& e : modulated_) {
    // An unfilled slot has no texels, so its initial colour cannot pass for a match.
    if (!e.texels.empty() && e.by.r == m.r && e.by.g == m.g && e.by.b == m.b) {
      e.used = ++modulatedUses_;
      return e.texels;
    }
    if (e.used < slot->used) slot = &e;  // the least recently used makes way
  }
  slot->by = m;
  slot->used = ++modulatedUses_;
  slot->texels.resize(texels.size());
  // The same arithmetic as the rasteriser's per-pixel modulation.
  const std::uint32_t r = SoftwareRaster::Widen(m.r), g = SoftwareRaster::Widen(m.g), b = SoftwareRaster::Widen(m.b);
  for (size_t i = 0; i < texels.size(); ++i) {
    const std::uint32_t t = texels[i];
    // Alpha passes unchanged; a red of 200 under m.r = 128 becomes 200 * 129 >> 8 = 100.
    slot->texels[i] = (t & 0xFF000000u) | ((t >> 16 & 0xFFu) * r >> 8) << 16 | ((t >> 8 & 0xFFu) * g >> 8) << 8 |
                      ((t & 0xFFu) * b >> 8);
  }
  return slot->texels;
}

std::shared_ptr<Texture> Texture::Caustics(int size, Color base, Color light, std::uint32_t seed) {
  size = std::max(8, size);
  std::vector<Color> px(static_cast<size_t>(size * size));
  // Sums of waves with whole periods across the tile (so it repeats seamlessly); the light sits
  // where the sum is near zero, which draws thin wavy lines like sunlight through waves.
  float ph[6];
  for (int k = 0; k < 6; ++k) {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly and give a phase within one turn; the same seed
    // repeats the same picture.
    ph[k] = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 * kPi;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = 2 * kPi * static_cast<float>(x) / static_cast<float>(size);
      float v = 2 * kPi * static_cast<float>(y) / static_cast<float>(size);
      float a = std::sin(2 * u + std::sin(v + ph[0]) * 1.5f + ph[1]) +
                std::sin(3 * v + std::sin(2 * u + ph[2]) * 1.2f + ph[3]);
      float b = std::sin(u + 2 * v + ph[4]) * std::sin(3 * u - v + ph[5]);
      // The first sum draws the broad, bright lines, the second narrower, fainter ones; where both
      // are zero, 1.15 is clamped to 1.
      float line = std::exp(-a * a * 6.0f) * 0.8f + std::exp(-b * b * 20.0f) * 0.35f;
      px[static_cast<size_t>(y * size + x)] = Color::Lerp(base, light, Clamp01(line));
    }
  return std::make_shared<Texture>(size, size, std::move(px));
}

std::shared_ptr<Texture> Texture::SoftDot(int size) {
  // The minimum also keeps c, the divisor below, above zero.
  size = std::max(4, size);
  std::vector<Color> px(static_cast<size_t>(size * size));
  float c = static_cast<float>(size - 1) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (static_cast<float>(x) - c) / c, dy = (static_cast<float>(y) - c) / c;
      float a = Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      // Smoothstep eases the fade at centre and rim: 0.25 becomes about 0.16. The colour stays
      // white even at alpha 0, so linear filtering brings in no dark fringe.
      px[static_cast<size_t>(y * size + x)] = {1, 1, 1, a * a * (3 - 2 * a)};
    }
  return std::make_shared<Texture>(size, size, std::move(px));
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (ReadBoundedFile(path, read_limit::kMedia, bytes, error) != ReadStatus::Ok) {
    Log::Error("render: cannot read the image {}", error.empty() ? path + ": it does not exist" : error);
    return nullptr;
  }
  // The stream reads bytes in place, so the vector must outlive the decoding; the 1 passed to
  // IMG_Load_RW closes the stream.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* raw = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!raw) {
    Log::Error("render: cannot read the image {}: {}", path, IMG_GetError());
    return nullptr;
  }
  // RGBA32 means the byte order R, G, B, A in memory on either endianness, which the p[0] to p[3]
  // reads rely on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return nullptr;
  std::vector<Color> px(static_cast<size_t>(s->w * s->h));
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      px[static_cast<size_t>(y * s->w + x)] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
  auto t = std::make_shared<Texture>(s->w, s->h, std::move(px));
  SDL_FreeSurface(s);
  return t;
}

}  // namespace engine
