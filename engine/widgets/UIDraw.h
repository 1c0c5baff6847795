#pragma once
// UIDraw: what widgets draw with. UIVertex is a point of widget geometry in interface units
// (x right, y up, origin at the bottom-left of the screen); UIBatch turns runs of geometry that
// share a texture and a clip rectangle into SDL_RenderGeometry calls on the shared renderer, and
// axis-aligned textured quads (sprites, sliced pieces, glyphs) into texture copies, which on the
// software renderer's own output the engine's rasteriser makes from pre-multiplied texels.
#include <SDL2/SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SoftwareRaster.h"

namespace engine {

struct UIVertex {
  Vector2 pos;  // interface units
  Vector2 uv;   // texture coordinates 0..1, v down
};

// The target of one draw pass: the renderer, its lifetime (textures made on it die with it), and
// the mapping from interface units to output pixels.
struct UIDrawTarget {
  SDL_Renderer* renderer = nullptr;
  std::weak_ptr<void> lifetime;
  float scale = 1;         // output pixels per interface unit
  float outputHeight = 0;  // pixels
  // The software renderer's output when quads may be copied straight into its pixels (one
  // pixel per output unit, no render target); nullptr otherwise.
  SDL_Surface* pixels = nullptr;
};

class UIBatch {
 public:
  UIBatch() {
    vertices_.reserve(4096);
    indices_.reserve(6144);
    quads_.reserve(1024);
  }
  void Begin(const UIDrawTarget& target) { target_ = &target; }
  // Adds triangles (indices into `vertices`) tinted with `color`, clipped to `clip` (pixels;
  // nullptr: none). `image` holds the texture's pre-multiplied texels for the software
  // renderer's own copies (nullptr: SDL draws).
  void Add(SDL_Texture* texture, const SoftwareRaster::Image* image, const SDL_Rect* clip,
           std::span<const UIVertex> vertices, std::span<const int> indices, Color color);
  void Flush();
  int DrawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }

 private:
  // The quads' source texels and output rectangles into quads_ (empty ones left out).
  void PlaceQuads(std::span<const UIVertex> vertices, int textureWidth, int textureHeight);
  // Axis-aligned quads drawn as texture copies (after what is pending).
  void AddQuads(SDL_Texture* texture, const SDL_Rect* clip, std::span<const UIVertex> vertices, SDL_Color color);
  // The same into the software renderer's pixels.
  void CopyQuads(const SoftwareRaster::Image& image, const SDL_Rect* clip, std::span<const UIVertex> vertices, SDL_Color color);
  const UIDrawTarget* target_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Rect clip_{};
  bool clipped_ = false;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<SoftwareRaster::Quad> quads_;
  int drawCalls_ = 0;
};

}  // namespace engine
