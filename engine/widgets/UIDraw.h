#pragma once
// UIDraw: what widgets draw with. UIVertex is a point of widget geometry in interface units
// (x right, y up, origin at the bottom-left of the screen); UIBatch turns runs of geometry that
// share a texture and a clip rectangle into SDL_RenderGeometry calls on the shared renderer, and
// axis-aligned textured quads (sprites, sliced pieces, glyphs) into texture copies.
#include <SDL2/SDL.h>

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"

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
};

class UIBatch {
 public:
  UIBatch() {
    vertices_.reserve(4096);
    indices_.reserve(6144);
  }
  void Begin(const UIDrawTarget& target) { target_ = &target; }
  // Adds triangles (indices into `vertices`) tinted with `color`, clipped to `clip` (pixels;
  // nullptr: none).
  void Add(SDL_Texture* texture, const SDL_Rect* clip, std::span<const UIVertex> vertices,
           std::span<const int> indices, Color color);
  void Flush();
  int DrawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }

 private:
  // Axis-aligned quads drawn as texture copies (after what is pending).
  void AddQuads(SDL_Texture* texture, const SDL_Rect* clip, std::span<const UIVertex> vertices, SDL_Color color);
  const UIDrawTarget* target_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Rect clip_{};
  bool clipped_ = false;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0;
};

}  // namespace engine
