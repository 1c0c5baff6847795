#include "engine/widgets/UIDraw.h"

namespace engine {

namespace {
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

void UIBatch::Add(SDL_Texture* texture, const SDL_Rect* clip, std::span<const UIVertex> vertices,
                  std::span<const int> indices, Color color) {
  if (!target_ || vertices.empty() || indices.empty() || color.a <= 0.0f) return;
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
