#pragma once
// Texture: RGBA pixels made by code (the ground's caustics, the particles' soft dot) or loaded
// from a PNG, turned into an SDL texture for each renderer on first use. Materials hold textures
// by shared pointer; the render pipeline asks for the SDL texture.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture {
 public:
  // pixels: width * height colours, row by row from the top.
  Texture(int width, int height, std::vector<Color> pixels);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  // A tileable caustics pattern: bright wavy light lines over a base colour.
  static std::shared_ptr<Texture> Caustics(int size, Color base, Color light, std::uint32_t seed = 1);
  // A white dot fading to transparent at its rim (particles).
  static std::shared_ptr<Texture> SoftDot(int size);
  // A PNG file; nullptr (and a logged error) when it cannot be read.
  static std::shared_ptr<Texture> LoadPng(const std::string& path);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }

  // The SDL texture for this renderer. It holds the image twice in each direction, so that a
  // repeating texture can be drawn by shifting each triangle's UVs into the first tile
  // (TileScale() maps one image width to texture coordinates).
  SDL_Texture* Get(SDL_Renderer* renderer);
  static constexpr float TileScale() { return 0.5f; }
  // The image (once, not doubled) as 0xAARRGGBB texels, rows from the top (made on first use),
  // for drawing straight into the software renderer's pixels; and whether every texel is opaque.
  const std::vector<std::uint32_t>& Texels();
  // The texels multiplied by a colour (as the vertex colour modulates them), kept for the last
  // few colours asked: a surface lit alike at every corner needs no multiplication per pixel.
  const std::vector<std::uint32_t>& Texels(SDL_Color modulation);
  bool Opaque() const { return opaque_; }

  // Drops every SDL texture of a renderer that is going away (called by RenderDevice).
  static void ReleaseAll(SDL_Renderer* renderer);

 private:
  int width_, height_;
  std::vector<Color> pixels_;
  std::vector<std::uint32_t> texels_;
  struct Modulated {
    SDL_Color by{255, 255, 255, 255};
    std::vector<std::uint32_t> texels;
    std::uint64_t used = 0;
  };
  std::array<Modulated, 4> modulated_;
  std::uint64_t modulatedUses_ = 0;
  bool opaque_ = true;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace engine
